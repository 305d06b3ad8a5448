# Helpers for registering tests with CTest.

# GoogleTest comes installed for the build machine; a cross build compiles it from its sources
# (Debian's googletest package ships them in /usr/src/googletest).
set(DELN_GTEST_SOURCE_DIR "" CACHE PATH "GoogleTest sources to build instead of an installed GoogleTest")
if(DELN_GTEST_SOURCE_DIR)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${DELN_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# XDG_CONFIG_HOME, XDG_DATA_HOME: no test reads or writes the developer's own settings or journal.
set(DELN_TEST_ENV
  "QT_QPA_PLATFORM=offscreen"
  "XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/test-config"
  "XDG_DATA_HOME=${PROJECT_BINARY_DIR}/test-data"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")

# deln_add_gtest(<target> <sources...> LIBS <libs...>): a GoogleTest executable, each case a CTest test.
function(deln_add_gtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    # Listing the cases would run the program at build time: the whole program is one test,
    # run through CMAKE_CROSSCOMPILING_EMULATOR.
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "${DELN_TEST_ENV}" TIMEOUT 300)
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ENVIRONMENT "${DELN_TEST_ENV}")
  endif()
endfunction()

# deln_add_test(<name> <command...>): any other test program (Qt Test, end-to-end).
function(deln_add_test name)
  add_test(NAME ${name} COMMAND ${ARGN})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${DELN_TEST_ENV}" TIMEOUT 300)
endfunction()
