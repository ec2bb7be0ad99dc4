#!/usr/bin/env bash
# Builds the Debian package build/package/kestrune_<version>_<arch>.deb from a
# release build made with Debian's build flags (hardening included).
# Install it with: sudo apt-get install ./build/package/kestrune_*.deb
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/install-deps.sh" packages-run.txt packages-package.txt

build="$top/build/package"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake reads CFLAGS, CXXFLAGS and LDFLAGS, not CPPFLAGS, and only when a
# build folder is first configured; so a fresh folder each time.
cppflags=$(dpkg-buildflags --get CPPFLAGS)
export CFLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags"
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags"
export LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
rm -rf "$build"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DKESTRUNE_BUILD_TESTS=OFF -DKESTRUNE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build"
rm -rf "$build/_CPack_Packages"
ls "$build"/kestrune_*.deb
