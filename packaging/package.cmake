# The Debian package of `make package`: the window, quon-cli, the examples,
# the manual, the desktop entry, the icon, the .quon file type and the Python
# module when it was built. Included at the end of the top-level
# CMakeLists.txt, after every program's own install() rule.
include(GNUInstallDirs)

# The manual beside the examples in share/quon, where the window looks for
# it; its sibling pages go along so that its links work.
file(GLOB QUON_MANUAL_PAGES ${CMAKE_SOURCE_DIR}/docs/manual.md
     ${CMAKE_SOURCE_DIR}/docs/setup-format.md ${CMAKE_SOURCE_DIR}/docs/python.md
     ${CMAKE_SOURCE_DIR}/docs/scale.md)
install(FILES ${QUON_MANUAL_PAGES} DESTINATION ${CMAKE_INSTALL_DATADIR}/quon)
# The Python example goes with the module's designs.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/python/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quon/examples/python FILES_MATCHING PATTERN "*.py")

# Freedesktop conventions: the menu entry, the scalable icon, and the MIME
# type that lets a double click open a design. Debian's shared-mime-info,
# desktop-file-utils and icon-cache triggers pick them up on installation.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/quon.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/quon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/quon-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME quon.xml)

# What Debian asks of every package in its documentation folder.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quon)
set(QUON_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${QUON_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -n -9 -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${QUON_CHANGELOG_GZ}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(quon-changelog ALL DEPENDS ${QUON_CHANGELOG_GZ})
install(FILES ${QUON_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quon)

# The manual pages of both programs, compressed as Debian installs them.
foreach(page quon.1 quon-cli.1)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND gzip -n -9 -c ${CMAKE_SOURCE_DIR}/packaging/${page} > ${CMAKE_BINARY_DIR}/packaging/${page}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${page}
    VERBATIM)
  list(APPEND QUON_MANUAL_PAGES_GZ ${CMAKE_BINARY_DIR}/packaging/${page}.gz)
endforeach()
add_custom_target(quon-manpages ALL DEPENDS ${QUON_MANUAL_PAGES_GZ})
install(FILES ${QUON_MANUAL_PAGES_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quon developers")
set(CPACK_PACKAGE_CONTACT "Quon developers <quon@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Gaussian beam and laser resonator calculator")
# One string of lines of at most 80 characters, as Debian asks.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Quon computes Gaussian laser beams in paraxial optical systems described by\n"
    "ray-transfer matrices: the eigen beam and stability of linear and ring\n"
    "resonators, stability diagrams over two parameters, and the propagation of a\n"
    "beam through an open optical path. The package holds the window (quon), the\n"
    "command-line tool (quon-cli), example designs, the manual and, where it was\n"
    "built, the Python module quon.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The shared libraries the programs link decide the dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET quonpython)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3, python3-numpy")
  # quon.tolerance and quon.map_designs run on a cluster only with Dask's
  # distributed scheduler; on one machine they need nothing more.
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-distributed")
endif()
set(CPACK_STRIP_FILES ON)
include(CPack)
