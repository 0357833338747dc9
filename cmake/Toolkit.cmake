# The toolkit of the windowed program as one target that every GUI folder
# links; wxWidgets' own CMake module only sets directory-wide flags.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS webview stc aui core base)

add_library(tesloom_wx INTERFACE)
target_include_directories(tesloom_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(tesloom_wx INTERFACE ${wxWidgets_DEFINITIONS}
                           $<$<CONFIG:Debug>:${wxWidgets_DEFINITIONS_DEBUG}>)
target_compile_options(tesloom_wx INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(tesloom_wx INTERFACE ${wxWidgets_LIBRARIES})
