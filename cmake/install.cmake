# What `cmake --install` puts where, and the Debian package made from it
# with `cpack -G DEB`:
#
#   lib/dravik/    dravik, dravik.dat, dravik.txt: the viewer reads its
#                  manual from its own directory, so the three stay together
#   bin/dravik     a relative symbolic link to lib/dravik/dravik, so the tree
#                  can be moved whole (and DESTDIR staging needs no fix-up)
#   bin/dravikc    the help compiler
#   share/man/man1 dravik.1, dravikc.1
#   share/doc/dravik  the README and the source-format description
#
# The paths are fixed rather than taken from GNUInstallDirs: lib/dravik is the
# program's private directory, not a library directory of the architecture.

set(DRAVIK_PRIVATE_DIR lib/dravik)

install(TARGETS dravik RUNTIME DESTINATION ${DRAVIK_PRIVATE_DIR})
if(TARGET manual)
  install(FILES ${CMAKE_BINARY_DIR}/dravik.dat ${CMAKE_BINARY_DIR}/dravik.txt
          DESTINATION ${DRAVIK_PRIVATE_DIR})
endif()
if(TARGET dravikc)
  install(TARGETS dravikc RUNTIME DESTINATION bin)
endif()

# The link is made in the build tree and installed as a link.
set(dravik_command_link ${CMAKE_BINARY_DIR}/install-links/dravik)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-links)
file(CREATE_LINK ../${DRAVIK_PRIVATE_DIR}/dravik ${dravik_command_link} SYMBOLIC)
install(FILES ${dravik_command_link} DESTINATION bin)

install(FILES ${PROJECT_SOURCE_DIR}/man/dravik.1 ${PROJECT_SOURCE_DIR}/man/dravikc.1
        DESTINATION share/man/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/dravik)
install(FILES ${PROJECT_SOURCE_DIR}/manual/README.md DESTINATION share/doc/dravik
        RENAME source-format.md)

# The Debian package: installs into /usr; its dependencies are the shared
# libraries the programs link, as dpkg-shlibdeps names them.
set(CPACK_PACKAGE_NAME dravik)
set(CPACK_PACKAGE_VENDOR "The dravik developers")
set(CPACK_PACKAGE_CONTACT "The dravik developers <dravik@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen terminal viewer for the Zandrelic manual")
set(CPACK_PACKAGE_DESCRIPTION "dravik shows the manual of the Zandrelic programming language in a
terminal, with links, a history and the mouse; dravikc compiles its help
files.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
