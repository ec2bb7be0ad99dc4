# The Debian package, built by CPack's DEB generator:
#   cpack -G DEB --config <build>/CPackConfig.cmake -B <output folder>
# or scripts/package.sh. The program, the library and the documents are
# installed under /usr; the package depends on what the binaries link,
# computed by dpkg-shlibdeps.

set(KESTRUNE_DEB_MAINTAINER "Kestrune maintainers <maintainers@users.noreply.c-seed-c7685a27.example>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrune)
set(CPACK_PACKAGE_VENDOR "The Kestrune developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${KESTRUNE_DEB_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Triple-DES CBC round trips in a small Qt window")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kestrune opens one window with two buttons. Each button encrypts the text
'Hello world!' with Triple-DES in CBC mode, shows the ciphertext as
hexadecimal text, decrypts it again and shows the recovered text. One button
works on byte arrays, the other on hexadecimal texts.

The cipher, the PKCS #7 padding and the hex conversions come from the
package's own library, tqVelmora, which the program loads at the first click.")

set(CPACK_DEBIAN_PACKAGE_NAME kestrune)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KESTRUNE_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binaries link (Qt 6, libstdc++, libc) come from
# dpkg-shlibdeps. Qt loads its platform plugins at run time, which no tool can
# see: on Debian 12 the xcb and offscreen plugins come with libqt6gui6, the
# others (VNC, touch input) with qt6-qpa-plugins, named here so that every
# platform Qt can choose is there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build/" "/\\\\.cache/")

include(CPack)
