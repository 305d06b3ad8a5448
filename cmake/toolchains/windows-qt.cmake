# The whole program for 64-bit Windows: Debian's mingw-w64 with the Qt kit cross-built from
# Debian's Qt sources (docs/windows.md).
#   cmake --preset windows   (scripts/test-windows builds it, deploys it and runs its tests)
# The kit is $DELN_WINDOWS_KIT (the kit's folder, or a folder holding qt6-mingw-6.4.2), else the
# shared archive ../shared/windows-kit/qt6-mingw-6.4.2.tar.zst beside the checkout, unpacked once
# into build/windows-kit. This file is read again for each compiler check, so it only unpacks
# when the kit is missing.

get_filename_component(_deln_root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(_deln_kit_name qt6-mingw-6.4.2)

if(DEFINED ENV{DELN_WINDOWS_KIT} AND NOT "$ENV{DELN_WINDOWS_KIT}" STREQUAL "")
  get_filename_component(_deln_kit "$ENV{DELN_WINDOWS_KIT}" ABSOLUTE)
  if(NOT EXISTS "${_deln_kit}/toolchain-mingw64.cmake"
     AND EXISTS "${_deln_kit}/${_deln_kit_name}/toolchain-mingw64.cmake")
    set(_deln_kit "${_deln_kit}/${_deln_kit_name}")
  endif()
else()
  set(_deln_kit "${_deln_root}/build/windows-kit/${_deln_kit_name}")
  set(_deln_archive "${_deln_root}/../shared/windows-kit/${_deln_kit_name}.tar.zst")
  if(NOT EXISTS "${_deln_kit}/toolchain-mingw64.cmake" AND EXISTS "${_deln_archive}")
    message(STATUS "Unpacking the Qt kit for Windows from ${_deln_archive}")
    file(MAKE_DIRECTORY "${_deln_root}/build/windows-kit")
    execute_process(COMMAND tar --zstd -xf "${_deln_archive}" -C "${_deln_root}/build/windows-kit"
                    RESULT_VARIABLE _deln_unpacked)
    if(NOT _deln_unpacked EQUAL 0)
      file(REMOVE_RECURSE "${_deln_kit}")
      message(FATAL_ERROR "Could not unpack ${_deln_archive} into ${_deln_root}/build/windows-kit")
    endif()
  endif()
endif()

if(NOT EXISTS "${_deln_kit}/lib/cmake/Qt6/qt.toolchain.cmake")
  message(FATAL_ERROR
    "No Qt kit for Windows at ${_deln_kit}. Put ../shared/windows-kit/${_deln_kit_name}.tar.zst "
    "beside the checkout, or set DELN_WINDOWS_KIT to an unpacked kit (scripts/build-windows-kit "
    "makes one; docs/windows.md).")
endif()
set(DELN_WINDOWS_KIT_DIR "${_deln_kit}" CACHE PATH "The Qt kit for Windows the build uses" FORCE)

# The kit's own toolchain: the mingw-w64 compilers, Qt's packages found in the kit, Debian's Qt
# as the host tools (moc, rcc, uic, lrelease).
include("${_deln_kit}/lib/cmake/Qt6/qt.toolchain.cmake")

# Test programs run under Wine where it is installed. Debian keeps the loader in Wine's library
# folder, off PATH.
find_program(DELN_WINE NAMES wine64 wine
             PATHS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine /usr/lib64/wine)
if(DELN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DELN_WINE})
endif()
