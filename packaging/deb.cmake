# The Debian package, built by `cpack -G DEB` (or `make deb`) from what install.cmake installs.
set(VORNC_PACKAGE_MAINTAINER "The vornc developers <vornc@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

# The Debian revision comes from the newest entry of packaging/changelog, which must be one of
# this version: "vornc (1.0.0-1) unstable; urgency=medium" makes the package vornc 1.0.0-1.
set(vornc_changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vornc_changelog})
file(STRINGS ${vornc_changelog} vornc_changelog_top LIMIT_COUNT 1)
if(NOT vornc_changelog_top MATCHES "^vornc \\(([^ ]+)-([^- ]+)\\) ")
  message(FATAL_ERROR "packaging/changelog does not begin with an entry 'vornc (VERSION-REVISION) ...'")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(WARNING "packaging/changelog's newest entry is of ${CMAKE_MATCH_1}, not ${PROJECT_VERSION}: "
                  "the package needs an entry for this version")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})

# The package's changelog and its lintian overrides (each with its reason) are installed only
# into the package, from the component "deb", which a plain install leaves out.
set(vornc_changelog_gz ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
vornc_compress(${vornc_changelog} ${vornc_changelog_gz})
add_custom_target(deb_changelog ALL DEPENDS ${vornc_changelog_gz})
install(FILES ${vornc_changelog_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides RENAME vornc
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT deb EXCLUDE_FROM_ALL)
set(CPACK_INSTALL_CMAKE_PROJECTS
    ${PROJECT_BINARY_DIR} ${PROJECT_NAME} ALL /
    ${PROJECT_BINARY_DIR} ${PROJECT_NAME} deb /)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornc)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The vornc developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cross compiler from VORN BASIC to MC6800 assembly text")
# The long description, one line of the control file per line here.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "vornc translates programs written in VORN BASIC, a small line-oriented BASIC,\n"
  "into assembly source text for the Motorola MC6800. vorncheck says what the\n"
  "compiler does with each line, and vornls tells editors the same as a\n"
  "language server. vornasm assembles the text into S-records, Intel HEX or a\n"
  "raw binary, with a target monitor for a machine with an MC6850 ACIA; vornsim\n"
  "runs programs and images on a simulated MC6800. The package holds the\n"
  "programs, their manual pages, the guides and example programs, and the\n"
  "highlighting of VORN BASIC for Vim, Neovim and VS Code (a TextMate grammar).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VORNC_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The architecture is dpkg's own (CPack asks `dpkg --print-architecture`), and the library
# dependencies (libc6, libstdc++6, libgcc-s1) with their versions come from dpkg-shlibdeps,
# which the Debian package dpkg-dev provides.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# vornsim --debug loads libedit for line editing at a terminal, and reads plain lines without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libedit2)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/deb_permissions.cmake)

include(CPack)
