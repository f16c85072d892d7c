# What `cmake --install` puts where, and the Debian package made from it
# with `cpack -G DEB`:
#
#   lib/dravik/    dravik, dravik.dat, dravik.txt: the viewer reads its
#                  manual from its own directory, so the three stay together
#   bin/dravik     a relative symbolic link to lib/dravik/dravik, so the tree
#                  can be moved whole (and DESTDIR staging needs no fix-up)
#   bin/dravikc    the help compiler
#   share/man/man1 dravik.1.gz, dravikc.1.gz: written at install time with
#                  the release and the installed paths (cmake/install_pages.cmake)
#   share/doc/dravik  the README, the source-format description, the
#                  copyright file and changelog.gz in Debian's forms
#   share/lintian/overrides/dravik  the two lintian hints that do not apply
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

install(CODE "
  set(DRAVIK_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
  set(DRAVIK_STAGE_DIR \"${CMAKE_BINARY_DIR}/install-pages\")
  set(DRAVIK_VERSION \"${DRAVIK_VERSION}\")
  set(DRAVIK_RELEASE_DATE \"${DRAVIK_RELEASE_DATE}\")
  set(DRAVIK_PRIVATE_DIR \"${DRAVIK_PRIVATE_DIR}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install_pages.cmake)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
        DESTINATION share/doc/dravik)
install(FILES ${PROJECT_SOURCE_DIR}/manual/README.md DESTINATION share/doc/dravik
        RENAME source-format.md)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides DESTINATION share/lintian/overrides
        RENAME dravik)

# The changelog's latest entry is this release: a new version with no entry
# of its own would make a package that contradicts its changelog.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^dravik \\(${DRAVIK_DEBIAN_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog begins with '${changelog_top}', "
                      "not with an entry for dravik (${DRAVIK_DEBIAN_VERSION})")
endif()

# The Debian package: installs into /usr; its dependencies are the shared
# libraries the programs link, as dpkg-shlibdeps names them.
set(CPACK_PACKAGE_NAME dravik)
set(CPACK_PACKAGE_VENDOR "The dravik developers")
set(CPACK_PACKAGE_CONTACT "The dravik developers <dravik@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen terminal viewer for the Zandrelic manual")
set(CPACK_PACKAGE_DESCRIPTION "dravik shows the manual of the Zandrelic programming language in a
terminal, with links, a history and the mouse; dravikc compiles its help
files.")
set(CPACK_PACKAGE_VERSION ${DRAVIK_DEBIAN_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
