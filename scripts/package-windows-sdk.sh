#!/usr/bin/env bash
# Makes the tqVelmora SDK for Windows from a Windows build folder:
#   tqvelmora-<version>-win64-sdk.zip, one folder tqvelmora-<version>-win64-sdk:
#     include/                 tqVelmora.h, tqVelmoraOperations.h
#     bin/tqVelmora.dll        the library
#     lib/libtqVelmora.dll.a   import library for MinGW
#     lib/tqVelmora.lib        import library for Microsoft's linker
#     lib/tqVelmora.def        the exports, for other toolchains
#     lib/cmake/tqVelmora/     find_package(tqVelmora 1 CONFIG) (MinGW)
#     man/*.txt                the manual pages as text
#     examples/                the example program, its CMakeLists.txt, README
#     README.txt, copyright.txt
# The version is the CMake project's, read from the build folder's cache.
#
# usage: scripts/package-windows-sdk.sh BUILD_DIR OUT_DIR
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/install-deps.sh" packages-package-windows-sdk.txt

build=$(realpath "$1")
out=$(realpath -m "$2")
dlltool=${KESTRUNE_LLVM_DLLTOOL:-llvm-dlltool-14}

die() { echo "package-windows-sdk.sh: $*" >&2; exit 1; }
[[ -f "$build/CMakeCache.txt" ]] || die "$build is no CMake build folder"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ "$version" =~ ^[0-9]+(\.[0-9]+){0,3}$ ]] || die "no project version in $build/CMakeCache.txt"

name="tqvelmora-$version-win64-sdk"
work="$out/sdk"
stage="$work/$name"
rm -rf "$work"
mkdir -p "$stage"

# The library's two install components, stripped: the same tree as on Linux,
# with bin/ for the DLL.
for component in library development; do
    cmake --install "$build" --prefix "$stage" --component "$component" --strip >/dev/null
done
for file in bin/tqVelmora.dll lib/libtqVelmora.dll.a lib/tqVelmora.def include/tqVelmora.h \
    lib/cmake/tqVelmora/tqVelmoraConfig.cmake; do
    [[ -f "$stage/$file" ]] || die "the build installs no $file"
done

# The import library for Microsoft's linker (short import members, as
# link.exe writes them), from the exports of the DLL.
"$dlltool" -m i386:x86-64 -D tqVelmora.dll -d "$stage/lib/tqVelmora.def" -l "$stage/lib/tqVelmora.lib"

# Text files for Windows: CRLF line ends.
crlf() { sed 's/\r$//; s/$/\r/' "$@"; }

# The manual pages as plain text (no bold, no underlining).
mkdir -p "$stage/man"
for page in "$stage"/share/man/man3/*.3; do
    LC_ALL=C.UTF-8 MANWIDTH=80 groff -man -Tascii -P-cbou -rLL=78n "$page" | crlf >"$stage/man/$(basename "$page").txt"
done
rm -rf "$stage/share"

mkdir -p "$stage/examples"
cp "$top/examples/tqvelmora_example.c" "$top/examples/CMakeLists.txt" "$stage/examples/"
crlf "$top/examples/README" >"$stage/examples/README.txt"
crlf "$top/packaging/debian/copyright" >"$stage/copyright.txt"
sed "s/@VERSION@/$version/g; s/@FOLDER@/$name/g" "$top/packaging/windows/sdk-README.txt.in" | crlf >"$stage/README.txt"

zip_file="$out/$name.zip"
rm -f "$zip_file"
(cd "$work" && zip -q -X -r "$zip_file" "$name")
rm -rf "$work"
ls -l "$zip_file"
