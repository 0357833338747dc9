# Programs that start a Java virtual machine cannot carry the sanitizers: the
# machine shares its signals with neither of them. In a sanitizer build such
# a program links twins of our libraries compiled a second time without them,
# named "<library>_plain".
#
#   tesloom_add_plain_twins(<library>...)
#
# makes the twin of each library given (lowest in the link order first) that
# has none yet; a twin links the twins of the libraries its original links.
# Call it from a folder whose compile and link options are cleared: the twins
# take their options from the folder that makes them. The twins are built
# only for the programs that link them.
function(tesloom_add_plain_twins)
  # The imported targets the libraries link belong to the folders that found
  # them; they are found here again.
  find_package(Threads REQUIRED)
  find_package(CURL REQUIRED)
  find_package(XercesC REQUIRED)
  find_package(OpenSSL REQUIRED)
  find_package(SQLite3 REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(PCRE2_16 REQUIRED IMPORTED_TARGET libpcre2-16)
  pkg_check_modules(PCRE2_8 REQUIRED IMPORTED_TARGET libpcre2-8)
  pkg_check_modules(XMLSECURITYC REQUIRED IMPORTED_TARGET xml-security-c)

  foreach(library IN LISTS ARGN)
    if(TARGET ${library}_plain)
      continue()
    endif()
    get_target_property(sources ${library} SOURCES)
    get_target_property(includes ${library} INCLUDE_DIRECTORIES)
    get_target_property(links ${library} LINK_LIBRARIES)
    add_library(${library}_plain STATIC EXCLUDE_FROM_ALL ${sources})
    target_include_directories(${library}_plain PRIVATE ${includes})
    target_include_directories(${library}_plain PUBLIC ${PROJECT_SOURCE_DIR})
    get_target_property(public_includes ${library} INTERFACE_INCLUDE_DIRECTORIES)
    if(public_includes)
      target_include_directories(${library}_plain PUBLIC ${public_includes})
    endif()
    set(plain_links)
    foreach(link IN LISTS links)
      if(link STREQUAL "tesloom_warnings")
        continue()
      endif()
      if(TARGET ${link}_plain)
        list(APPEND plain_links ${link}_plain)
        continue()
      endif()
      # A library of ours without a twin would bring the sanitizers back in.
      if(TARGET ${link})
        get_target_property(imported ${link} IMPORTED)
        if(NOT imported)
          message(FATAL_ERROR "tesloom_add_plain_twins: twin ${link} before ${library}")
        endif()
      endif()
      list(APPEND plain_links ${link})
    endforeach()
    target_link_libraries(${library}_plain PUBLIC ${plain_links})
    # Generated sources (the JSON parser) and the Java archive come from the
    # original library's build.
    add_dependencies(${library}_plain ${library})
  endforeach()
endfunction()
