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

# Under Wine with the Qt kit (the windows preset): the Qt and compiler DLLs on Wine's search path,
# and Qt's settings, which Wine passes into a program only when named WINEQT_...: the offscreen
# platform, its fonts (Wine has none it would find), and messages on standard error, where
# CTest reads them.
if(CMAKE_CROSSCOMPILING AND WIN32 AND DELN_WINDOWS_KIT_DIR)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                  OUTPUT_VARIABLE _deln_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                  OUTPUT_VARIABLE _deln_winpthread OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(_deln_dll_dirs "${DELN_WINDOWS_KIT_DIR}/bin")
  foreach(dll ${_deln_libstdcxx} ${_deln_winpthread})
    get_filename_component(dir "${dll}" DIRECTORY)
    get_filename_component(dir "${dir}" ABSOLUTE)
    list(APPEND _deln_dll_dirs "${dir}")
  endforeach()
  list(TRANSFORM _deln_dll_dirs PREPEND "Z:")
  list(JOIN _deln_dll_dirs "\\;" _deln_winepath)
  list(APPEND DELN_TEST_ENV
    "WINEPATH=${_deln_winepath}"
    "WINEQT_QPA_PLATFORM=offscreen"
    "WINEQT_QPA_FONTDIR=Z:/usr/share/fonts/truetype/dejavu"
    "WINEQT_FORCE_STDERR_LOGGING=1"
    "WINEDEBUG=-all")
endif()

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
