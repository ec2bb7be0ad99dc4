# The Debian packages, built by CPack's DEB generator, one per install
# component:
#   cpack -G DEB --config <build>/CPackConfig.cmake -B <output folder>
# or scripts/package.sh, which configures the build for the prefix /usr (so
# that the library's folder is lib/<triplet>). They are
#   kestrune            the program (component program), which loads the
#                       library of libtqvelmora1 at run time
#   libtqvelmora1       the shared library (component library)
#   libtqvelmora-dev    headers, link, pkg-config file, CMake package, manual
#                       pages and the example (component development)
# and a kestrune-dbgsym and a libtqvelmora1-dbgsym package (.ddeb) with the
# binaries' debugging information under /usr/lib/debug/.build-id/.
#
# Two builds of the same commit give the same bytes: every time stamp is
# SOURCE_DATE_EPOCH, by default the date of the changelog's latest entry
# (CPackProjectConfig.cmake).

set(KESTRUNE_DEB_MAINTAINER "Kestrune maintainers <maintainers@users.noreply.c-seed-c7685a27.example>"
    CACHE STRING "Maintainer field of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrune)
set(CPACK_PACKAGE_VENDOR "The Kestrune developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${KESTRUNE_DEB_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# No CPACK_STRIP_FILES: the DEB generator strips the binaries itself once it
# has moved their debugging information to the -dbgsym packages.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KESTRUNE_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SOURCE kestrune)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# A shlibs file for each package with a shared library (libtqvelmora1 alone).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program library development)
set(CPACK_COMPONENTS_GROUPING IGNORE)

# The program.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME kestrune)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION "Triple-DES CBC round trips in a small Qt window
Kestrune opens one window with two buttons. Each button encrypts the text
'Hello world!' with Triple-DES in CBC mode, shows the ciphertext as
hexadecimal text, decrypts it again and shows the recovered text. One button
works on byte arrays, the other on hexadecimal texts.
.
The cipher, the PKCS #7 padding and the hex conversions come from the
library tqVelmora (package libtqvelmora1), which the program loads at the
first click.")
# The libraries the program links (Qt 6, libstdc++, libc) come from
# dpkg-shlibdeps. What it loads at run time no tool can see: tqVelmora, of
# this very version, and Qt's platform plugins (on Debian 12 the xcb and
# offscreen plugins come with libqt6gui6, the others, VNC and touch input,
# with qt6-qpa-plugins, named here so that every platform Qt can choose is
# there).
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "libtqvelmora1 (= ${PROJECT_VERSION}), qt6-qpa-plugins")

# The shared library. Its shlibs file tells dpkg-shlibdeps that a program
# linked with libtqVelmora.so.1 needs libtqvelmora1 of this version or
# later; its triggers file runs ldconfig once dpkg is done (ldconfig in a
# maintainer script is what Debian no longer wants, see
# CPackRepack.cmake).
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libtqvelmora1)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION "Triple-DES, PKCS #7 padding and hex conversion in constant time
tqVelmora is a small C library for legacy protocols that need Triple-DES
(TDEA, NIST SP 800-67) in CBC or ECB mode, with PKCS #7 padding and hex
conversion. Every operation runs in constant time with respect to its
secrets, and chooses AVX2 or AVX-512 code where the CPU has it.
.
This package holds the shared library.")
# Its symbols file names each operation's version: a program that uses only
# operations of 1.00 needs libtqvelmora1 1.00 or later.
set(library_control "${CMAKE_CURRENT_BINARY_DIR}/library-control")
file(WRITE "${library_control}/triggers" "activate-noawait ldconfig\n")
include("${PROJECT_SOURCE_DIR}/tqvelmora/TqVelmoraOperations.cmake")
tqvelmora_operation_names(operations)
list(SORT operations)
set(symbols "libtqVelmora.so.${TQVELMORA_SOVERSION} libtqvelmora1 #MINVER#\n* Build-Depends-Package: libtqvelmora-dev\n")
foreach(symbol IN LISTS operations ITEMS TQVELMORA_${TQVELMORA_SOVERSION})
    string(APPEND symbols " ${symbol}@TQVELMORA_${TQVELMORA_SOVERSION} 1.00\n")
endforeach()
file(WRITE "${library_control}/symbols" "${symbols}")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA "${library_control}/triggers" "${library_control}/symbols")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The development files.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libtqvelmora-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libtqvelmora1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEVELOPMENT_DEBUGINFO_PACKAGE OFF)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "Triple-DES, PKCS #7 padding and hex conversion (development files)
tqVelmora is a small C library for legacy protocols that need Triple-DES
(TDEA, NIST SP 800-67) in CBC or ECB mode, with PKCS #7 padding and hex
conversion. Every operation runs in constant time with respect to its
secrets, and chooses AVX2 or AVX-512 code where the CPU has it.
.
This package holds the headers, the link to the library, a pkg-config file,
the CMake package (find_package(tqVelmora 1 CONFIG)), the manual pages and
an example program.")

# Per build: the changelog's date for SOURCE_DATE_EPOCH; the files' .comment
# sections removed before packaging; what CPack gets wrong mended after it.
find_program(KESTRUNE_DPKG_PARSECHANGELOG dpkg-parsechangelog)
find_program(KESTRUNE_OBJCOPY NAMES objcopy)
find_program(KESTRUNE_DPKG_DEB dpkg-deb)
if(NOT KESTRUNE_DPKG_PARSECHANGELOG OR NOT KESTRUNE_OBJCOPY OR NOT KESTRUNE_DPKG_DEB)
    message(STATUS "Debian packages: dpkg-dev or binutils missing, scripts/package.sh installs them")
endif()
set(CPACK_KESTRUNE_CHANGELOG "${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog")
set(CPACK_KESTRUNE_DPKG_PARSECHANGELOG "${KESTRUNE_DPKG_PARSECHANGELOG}")
set(CPACK_KESTRUNE_OBJCOPY "${KESTRUNE_OBJCOPY}")
set(CPACK_KESTRUNE_DPKG_DEB "${KESTRUNE_DPKG_DEB}")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_SOURCE_DIR}/CPackProjectConfig.cmake")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_SOURCE_DIR}/CPackStripComments.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_SOURCE_DIR}/CPackRepack.cmake")

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build/" "/\\\\.cache/")

include(CPack)
