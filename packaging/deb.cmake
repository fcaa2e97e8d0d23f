# The Debian package, built by `cpack -G DEB` (or `make deb`) from what install.cmake installs.
set(VORNC_PACKAGE_MAINTAINER "The vornc developers <vornc@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornc)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The vornc developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cross compiler from VORN BASIC to MC6800 assembly text")
# The long description, one line of the control file per line here.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "vornc translates programs written in VORN BASIC, a small line-oriented BASIC,\n"
  "into assembly source text for the Motorola MC6800; vornsim assembles that\n"
  "text and runs it on a simulated MC6800. The package holds both programs,\n"
  "their manual pages, the language guide and example programs, and the\n"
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

include(CPack)
