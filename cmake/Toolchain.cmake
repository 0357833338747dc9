# Compiler settings shared by every target of the tree.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

# Warnings for our own code; generated sources turn them down on their own targets.
# The sanitizer build (what the tests and CI run) makes them errors, so that a
# new warning is seen the day it comes. A parameter a function must take but
# does not use has its name in a comment.
option(TESLOOM_WERROR "Treat warnings of our own code as errors" ${TESLOOM_SANITIZE})
add_library(tesloom_warnings INTERFACE)
target_compile_options(tesloom_warnings INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra $<$<BOOL:${TESLOOM_WERROR}>:-Werror>>)
# GCC 12 at -O3 (CMake's plain Release) inlines std::string copies far
# enough to report overlaps, bounds and sizes that cannot happen, in the
# standard library's own headers (mended in GCC 13). The -O2 build that CI
# compiles with -Werror keeps these checks.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13
   AND CMAKE_CXX_FLAGS_RELEASE MATCHES "-O3")
  target_compile_options(tesloom_warnings INTERFACE
    $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CONFIG:Release>>:-Wno-restrict -Wno-array-bounds
                                                         -Wno-stringop-overflow -Wno-stringop-overread>)
endif()

# lld links the large programs of the tree in half the time of the default linker.
find_program(TESLOOM_LLD ld.lld)
if(TESLOOM_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(TESLOOM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined -O1)
  add_link_options(-fsanitize=address,undefined)
  # A position-independent program carries half a million relocations that the
  # loader applies at every start: a third of a short test's time. The tests
  # start programs thousands of times, so they are linked at a fixed address.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

# Adds a static library made of the sources of the calling folder and of the
# sub-folders named by FOLDERS.
#   tesloom_add_library(<target> [FOLDERS <sub-folders>...] [LINKS <targets>...])
function(tesloom_add_library target)
  cmake_parse_arguments(ARG "" "" "FOLDERS;LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB folder_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${folder_sources})
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LINKS} PRIVATE tesloom_warnings)
endfunction()

# Gives a test program tests/support/TestPaths.cpp, the one source that knows
# the folders of the checkout and the build; testsupport::TestDataDir() and the
# like read them. Each program compiles it through a one-line source of its own
# in the build folder, which alone gets the paths as definitions: the command
# lines of every other source stay the same in a checkout in any folder, and
# the compiler cache serves them there. Further paths come as <NAME>=<value>
# arguments, also in a later call for the same program.
#   tesloom_test_paths(<target> [<NAME>=<value>...])
function(tesloom_test_paths target)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_TestPaths.cpp)
  get_property(added TARGET ${target} PROPERTY TESLOOM_TEST_PATHS SET)
  if(NOT added)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"tests/support/TestPaths.cpp\"\n")
    target_sources(${target} PRIVATE ${source})
    set_property(TARGET ${target} PROPERTY TESLOOM_TEST_PATHS ON)
    set_property(SOURCE ${source} APPEND PROPERTY COMPILE_DEFINITIONS
      TESLOOM_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
      TESLOOM_BUILD_DIR="${PROJECT_BINARY_DIR}")
    # It needs none of the program's precompiled headers.
    set_property(SOURCE ${source} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
  endif()
  set_property(SOURCE ${source} APPEND PROPERTY COMPILE_DEFINITIONS ${ARGN})
endfunction()

# Gives a window test program the toolkit's and GoogleTest's headers
# precompiled. They are compiled once, by the first such program, with the
# options of test programs (the GUI libraries' precompiled headers are made
# for library code and do not fit a program's), and reused by the others. The
# header's compile has the same command line in a checkout in any folder, as
# the programs' sources have (tesloom_test_paths), so the compiler cache
# serves the header and every source that uses it to a fresh checkout.
function(tesloom_window_test_headers program)
  get_target_property(own ${program} PRECOMPILE_HEADERS)
  get_target_property(reused ${program} PRECOMPILE_HEADERS_REUSE_FROM)
  if(own OR reused)
    return()
  endif()
  get_property(first GLOBAL PROPERTY TESLOOM_WINDOW_TEST_HEADERS)
  if(first)
    target_precompile_headers(${program} REUSE_FROM ${first})
  else()
    target_precompile_headers(${program} PRIVATE <wx/wx.h> <wx/aui/aui.h> <gtest/gtest.h>)
    set_property(GLOBAL PROPERTY TESLOOM_WINDOW_TEST_HEADERS ${program})
  endif()
endfunction()

# Adds a test program of the windowed program, run in its own virtual X server
# (scripts/xvfb-test.sh). With SHARDS above 1 the program's tests are split
# into that many ctest tests (GoogleTest's sharding), each with a server of
# its own, so that a long program runs side by side with itself. They are
# among the longest tests: a high cost makes ctest start them first. The
# program gets the precompiled headers of tesloom_window_test_headers.
#   tesloom_add_window_test(<name> <program> [SHARDS <n>] [TIMEOUT <seconds>]
#                           [ENVIRONMENT <var=value>...] [ARGS <argument>...])
function(tesloom_add_window_test name program)
  cmake_parse_arguments(ARG "" "SHARDS;TIMEOUT" "ENVIRONMENT;ARGS" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 660)
  endif()
  tesloom_window_test_headers(${program})
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    set(test ${name})
    set(environment ${ARG_ENVIRONMENT})
    if(ARG_SHARDS GREATER 1)
      set(test ${name}_${index})
      list(APPEND environment GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${index})
    endif()
    add_test(NAME ${test}
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/xvfb-test.sh $<TARGET_FILE:${program}> ${ARG_ARGS})
    set_tests_properties(${test} PROPERTIES TIMEOUT ${ARG_TIMEOUT} COST 500)
    if(environment)
      set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}")
    endif()
  endforeach()
endfunction()

# Adds one GoogleTest program made of the *_test.cpp files of the calling folder;
# PROPERTIES are test properties for every test of the program.
#
# ctest runs each test of the program in a process of its own, so that one
# test can be chosen by name (scripts/test.sh -R ...). With the environment
# variable TESLOOM_TESTS_BY_PROGRAM set, as the full run sets it, ctest
# instead runs the whole program in SHARDS processes (GoogleTest's sharding,
# 1 by default): the sanitizers' start-up and leak check at exit cost a
# program like app_tests most of a second, more than most of its tests take.
# A shard runs the same tests and fails when one of them fails.
#   tesloom_add_tests(<target> LINKS <targets>... [SHARDS <n>]
#                     [PROPERTIES <name> <value>...])
function(tesloom_add_tests target)
  cmake_parse_arguments(ARG "" "SHARDS" "LINKS;PROPERTIES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main
                        tesloom_warnings)
  tesloom_test_paths(${target})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${ARG_PROPERTIES})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  tesloom_tests_by_program(${target} ${ARG_SHARDS} ${ARG_PROPERTIES})
endfunction()

# Makes the tests that gtest_discover_tests just gave <target> one ctest test
# per shard of the program when TESLOOM_TESTS_BY_PROGRAM is set. ctest reads
# the directory's test include files when it starts: the last one, the
# discovered tests', is wrapped in a choice between the two. A shard starts
# after the window tests (their cost is higher) and before the short tests,
# and has the time-out of the longest test of any program (900 s). It has no
# skip expression: a skipped test passes its shard, and can never make ctest
# call a shard skipped whose other tests failed.
function(tesloom_tests_by_program target shards)
  get_property(includes DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  list(POP_BACK includes per_test)
  set(properties "")
  foreach(word IN LISTS ARGN)
    string(APPEND properties " [==[${word}]==]")
  endforeach()
  set(content "if(\"\$ENV{TESLOOM_TESTS_BY_PROGRAM}\")\n")
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    set(test ${target})
    if(shards GREATER 1)
      set(test ${target}_${index})
    endif()
    string(APPEND content
      "  add_test([==[${test}]==] [==[$<TARGET_FILE:${target}>]==])\n"
      "  set_tests_properties([==[${test}]==] PROPERTIES\n"
      "    WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==] TIMEOUT 900 COST 200\n"
      "    ENVIRONMENT_MODIFICATION\n"
      "      [==[GTEST_TOTAL_SHARDS=set:${shards};GTEST_SHARD_INDEX=set:${index}]==]\n"
      "    ${properties})\n")
  endforeach()
  string(APPEND content "else()\n  include([==[${per_test}]==])\nendif()\n")
  set(by_program ${CMAKE_CURRENT_BINARY_DIR}/${target}_by_program.cmake)
  file(GENERATE OUTPUT ${by_program} CONTENT "${content}")
  set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES ${includes} ${by_program})
endfunction()
