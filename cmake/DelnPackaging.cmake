# Installation beyond the program itself (app/ installs deln-setup, its desktop entry and its
# bitmap icon; cli/ installs deln-cli, its manual page and its bash completion): the simulated meter, the scalable icon, the AppStream metadata, and a Debian
# package made with CPack.
#
#   cmake --preset package && cmake --build --preset package -j2 && cpack --preset package
#   -> build/pkg/deln-setup_<version>_<arch>.deb  (files under /usr, whatever the install prefix)
# packaging/build-deb does this and checks the result.

include(GNUInstallDirs)

# The project's public home: the AppStream metadata names it and takes the screenshot from it.
set(DELN_HOMEPAGE_URL "https://github.com/deln-setup/deln-setup"
    CACHE STRING "Home page named in the AppStream metadata and the package")
set(DELN_SCREENSHOT_URL "${DELN_HOMEPAGE_URL}/raw/main/docs/screenshot.png"
    CACHE STRING "Where the AppStream screenshot (docs/screenshot.png) is published")
set(DELN_APPSTREAM_ID "io.github.deln_setup.DelnSetup")
set(DELN_RELEASE_DATE "2026-12-16")  # of PROJECT_VERSION
set(DELN_SCREENSHOT_WIDTH 1024)  # of docs/screenshot.png
set(DELN_SCREENSHOT_HEIGHT 630)

set(_deln_packaging ${PROJECT_SOURCE_DIR}/packaging)

if(TARGET deln-sim)
  install(TARGETS deln-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(TARGET deln-setup AND UNIX AND NOT APPLE)
  install(FILES ${_deln_packaging}/deln-setup.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  configure_file(${_deln_packaging}/deln-setup.metainfo.xml.in
                 ${PROJECT_BINARY_DIR}/${DELN_APPSTREAM_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${DELN_APPSTREAM_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # Where a Debian system looks for a package's licence.
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/deln-setup
          RENAME copyright)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME deln-setup)
# The version the program's --version and About window show.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "deln-setup authors")
set(CPACK_PACKAGE_CONTACT "deln-setup authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set-up tool for the DELN 4020-Ex gas flow meter")
set(CPACK_PACKAGE_DESCRIPTION
    "Reads a DELN 4020-Ex gas flow meter on a serial port: its clock, gas composition, \
measuring parameters, last measured point and flows; writes the edited parameters back with \
the PC's clock, and polls the meter once a second. Includes deln-cli, the same meter work \
from a terminal or a script, and deln-sim, a simulated meter on a pseudo-terminal, for trying \
the tool without a meter.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${DELN_HOMEPAGE_URL})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # deln-setup_1.0.0_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are what the binaries link, as dpkg-shlibdeps finds them (the Qt runtime
# libraries, which bring the X11 platform plugin with them), Qt's own translations, which
# the program loads for its dialogs and buttons, and the SQLite driver of the journal, a plugin
# no binary links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, libqt6sql6-sqlite")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
