# The fuzz targets of fuzz/, one per fuzz_*.cpp. The word after "fuzz_" in a
# target's name names the library it links. The libFuzzer build (fuzz/) and
# the seed replays of the test build (tests/fuzz/) both make their programs
# with tesloom_add_fuzz_program.

set(TESLOOM_FUZZ_LIBRARY_json json)
set(TESLOOM_FUZZ_LIBRARY_jsonschema jsonschema_validator)
set(TESLOOM_FUZZ_LIBRARY_csv convert)
set(TESLOOM_FUZZ_LIBRARY_xml xml)

file(GLOB TESLOOM_FUZZ_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/fuzz_*.cpp)

# Adds <program>, made of the entry point of <target> (fuzz/<target>.cpp) and
# the further sources given, linking the target's library.
#   tesloom_add_fuzz_program(<program> <target> [<source>...])
function(tesloom_add_fuzz_program program target)
  string(REGEX MATCH "^fuzz_([a-z]+)_" surface ${target})
  set(library ${TESLOOM_FUZZ_LIBRARY_${CMAKE_MATCH_1}})
  if(NOT library)
    message(FATAL_ERROR "${target}: no library for the surface \"${CMAKE_MATCH_1}\"")
  endif()
  add_executable(${program} ${PROJECT_SOURCE_DIR}/fuzz/${target}.cpp ${ARGN})
  target_link_libraries(${program} PRIVATE ${library} tesloom_warnings)
endfunction()
