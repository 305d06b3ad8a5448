# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix): the
# posix thread model, since the C++ library's threads and mutexes need it.
#   cmake --preset windows-core   (scripts/test-windows-core builds it and runs the tests)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DELN_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DELN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DELN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${DELN_MINGW_TRIPLET}-windres)

# Libraries and headers from the target's own tree only, never the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${DELN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Each executable stands alone: no libstdc++, libgcc or winpthread DLL to carry beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test executables run under Wine where it is installed. Debian keeps the loader in Wine's
# library folder, off PATH.
find_program(DELN_WINE NAMES wine64 wine
             PATHS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine /usr/lib64/wine)
if(DELN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DELN_WINE})
endif()
