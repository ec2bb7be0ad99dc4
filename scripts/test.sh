#!/usr/bin/env bash
# Installs what the tests need, then builds and runs the whole suite twice:
# an optimised build with g++, and a clang build under AddressSanitizer and
# UndefinedBehaviorSanitizer (LeakSanitizer included); then the Windows build,
# cross-compiled with MinGW-w64, with its tests run under Wine.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/install-deps.sh" packages-run.txt packages-test.txt

jobs=$(nproc)
status=0

run_suite() {
    local name=$1; shift
    local build="$top/build/$name"
    echo "=== $name: configure and build"
    cmake -S "$top" -B "$build" -G Ninja -DKESTRUNE_WERROR=ON "$@" >/dev/null
    cmake --build "$build" -j "$jobs"
    echo "=== $name: test"
    (cd "$build" && ctest --output-on-failure --no-tests=error --timeout 900 -j "$jobs") || status=1
}

run_suite release -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc
run_suite sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
          -DKESTRUNE_SANITIZE=ON -DKESTRUNE_BUILD_BENCH=OFF -DKESTRUNE_BUILD_FUZZ=ON

# The Windows tests share one wineserver in the build's Wine prefix; it is
# stopped when the suite is done, however it ends.
wine_launcher="$top/build/windows/wine/kestrune-wine"
trap '[[ -x "$wine_launcher" ]] && "$wine_launcher" --stop' EXIT
run_suite windows -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/x86_64-w64-mingw32.cmake" \
          -DKESTRUNE_BUILD_BENCH=OFF
exit $status
