#!/usr/bin/env bash
# Builds the Debian packages from a release build made with Debian's build
# flags (hardening included), for the prefix /usr:
#   kestrune_<version>_<arch>.deb           the program
#   libtqvelmora1_<version>_<arch>.deb      the tqVelmora library
#   libtqvelmora-dev_<version>_<arch>.deb   its development files
#   kestrune-dbgsym_..., libtqvelmora1-dbgsym_<version>_<arch>.ddeb
#                                           their debugging information
# Two runs on the same commit give the same bytes: SOURCE_DATE_EPOCH is the
# date of packaging/debian/changelog's latest entry unless it is set, and the
# build folder's path is not recorded.
# Install them with:
#   sudo apt-get install ./build/package/kestrune_*.deb ./build/package/libtqvelmora1_*.deb
#
# usage: scripts/package.sh [BUILD_DIR]   (default build/package)
#   KESTRUNE_PACKAGE_JOBS=<n>  build jobs (default: one per CPU)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/install-deps.sh" packages-run.txt packages-package.txt

build=$(realpath -m "${1:-$top/build/package}")
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l "$top/packaging/debian/changelog" -S Timestamp)}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# dpkg-buildflags maps the current folder to "." in the debugging
# information; the build folder may be anywhere, so it is mapped too.
cd "$top"
# GCC takes the last map that fits, so the build folder (inside the source
# folder, or elsewhere) comes last.
prefix_map="-ffile-prefix-map=$top=. -ffile-prefix-map=$build=build"
# CMake reads CFLAGS, CXXFLAGS and LDFLAGS, not CPPFLAGS, and only when a
# build folder is first configured; so a fresh folder each time.
cppflags=$(dpkg-buildflags --get CPPFLAGS)
export CFLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags $prefix_map"
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags $prefix_map"
export LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
# A fresh folder each time: only one that holds nothing, or an earlier
# package build, is emptied.
if [[ -e "$build" && ! -f "$build/CMakeCache.txt" && -n "$(ls -A "$build" 2>/dev/null)" ]]; then
    echo "package.sh: $build holds files but no earlier package build; not emptied" >&2
    exit 1
fi
rm -rf "$build"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DKESTRUNE_BUILD_TESTS=OFF -DKESTRUNE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "${KESTRUNE_PACKAGE_JOBS:-$(nproc)}"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build" >/dev/null
rm -rf "$build/_CPack_Packages"
ls "$build"/*.deb "$build"/*.ddeb
