#!/usr/bin/env bash
# Makes the Windows packages from a Windows build folder:
#   kestrune-<version>-win64.zip   one folder Kestrune-<version> that runs from
#                                  wherever it is unpacked
#   kestrune-<version>-setup.exe   the NSIS installer (packaging/windows/)
#   tqvelmora-<version>-win64-sdk.zip  the library's SDK (package-windows-sdk.sh)
# The version is the CMake project's, read from the build folder's cache, and
# so is the homepage (KESTRUNE_HOMEPAGE_URL, which the environment's
# KESTRUNE_HOMEPAGE_URL overrides) that the installer's entry names.
#
# The program and its DLLs ship without symbols. Where the environment gives
# a certificate (scripts/sign-windows.sh: KESTRUNE_SIGN_PKCS12, or
# KESTRUNE_SIGN_CERT and KESTRUNE_SIGN_KEY), the program, its DLLs, the
# uninstaller and the installer are signed with it; without one they are not.
#
# usage: scripts/package-windows.sh [BUILD_DIR [OUT_DIR]]
#   BUILD_DIR  the Windows build folder (default build/windows)
#   OUT_DIR    where the packages go (default BUILD_DIR/package)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/install-deps.sh" packages-package-windows.txt

build=$(realpath "${1:-$top/build/windows}")
out=$(realpath -m "${2:-$build/package}")
objdump=${KESTRUNE_MINGW_OBJDUMP:-x86_64-w64-mingw32-objdump}
strip=${KESTRUNE_MINGW_STRIP:-x86_64-w64-mingw32-strip}
# Asked where the MinGW runtime DLLs are; the team's builds use the POSIX
# threads flavour.
cxx=${KESTRUNE_MINGW_CXX:-x86_64-w64-mingw32-g++-posix}

die() { echo "package-windows.sh: $*" >&2; exit 1; }

[[ -f "$build/CMakeCache.txt" ]] || die "$build is no CMake build folder"
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=$(cache_value CMAKE_PROJECT_VERSION)
description=$(cache_value CMAKE_PROJECT_DESCRIPTION)
homepage=${KESTRUNE_HOMEPAGE_URL-$(cache_value KESTRUNE_HOMEPAGE_URL)}
# Both are written into the installer's script as strings: nothing that NSIS
# would read as a variable, a quote or an escape.
web_address='^https?://[A-Za-z0-9._~:/?#@!&+,;=%-]+$'
plain_text='^[A-Za-z0-9 .,+-]*$'
[[ -z "$homepage" || "$homepage" =~ $web_address ]] ||
    die "KESTRUNE_HOMEPAGE_URL is no plain http or https address: $homepage"
[[ "$description" =~ $plain_text ]] || die "the project description has characters NSIS would read as code"
[[ "$version" =~ ^[0-9]+(\.[0-9]+){0,3}$ ]] || die "no project version in $build/CMakeCache.txt"
# The version record wants four numbers: "1.00" is 1.0.0.0.
IFS=. read -r -a numbers <<<"$version"
quad=""
for i in 0 1 2 3; do
    quad+="${quad:+.}$((10#${numbers[i]:-0}))"
done

bindir=""
for candidate in "$build/bin" "$build"; do
    if [[ -f "$candidate/kestrune.exe" && -f "$candidate/tqVelmora.dll" ]]; then
        bindir=$candidate
        break
    fi
done
[[ -n "$bindir" ]] || die "no kestrune.exe with tqVelmora.dll in $build/bin or $build"

# DLLs that every Windows has; any other import must ship with the program.
is_system_dll() {
    local name=${1,,}
    [[ "$name" == api-ms-win-* ]] && return 0
    case "$name" in
    kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll | ucrtbase.dll | advapi32.dll | shell32.dll | \
        comctl32.dll | comdlg32.dll | ole32.dll | oleaut32.dll | shlwapi.dll | uxtheme.dll | dwmapi.dll | \
        version.dll | winmm.dll | ws2_32.dll | bcrypt.dll | ntdll.dll | imm32.dll) return 0 ;;
    esac
    return 1
}

# The program, the library it loads by name, and every DLL that they import
# from the build folder or the MinGW runtime, transitively.
shipped=("$bindir/kestrune.exe" "$bindir/tqVelmora.dll")
declare -A seen=([kestrune.exe]=1 [tqvelmora.dll]=1)
for ((i = 0; i < ${#shipped[@]}; i++)); do
    file=${shipped[i]}
    while read -r dll; do
        [[ -n "${seen[${dll,,}]:-}" ]] && continue
        seen[${dll,,}]=1
        if [[ -f "$bindir/$dll" ]]; then
            shipped+=("$bindir/$dll")
        elif runtime=$("$cxx" -print-file-name="$dll") && [[ "$runtime" == /* && -f "$runtime" ]]; then
            shipped+=("$(realpath "$runtime")")
        elif ! is_system_dll "$dll"; then
            die "$(basename "$file") imports $dll, found neither in $bindir nor in the MinGW runtime"
        fi
    done < <("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
done

# Text files for Windows: CRLF line ends.
crlf() { sed 's/\r$//; s/$/\r/' "$@"; }

name="Kestrune-$version"
stage="$out/$name"
rm -rf "$out"
mkdir -p "$stage" "$out/nsis"
cp "${shipped[@]}" "$stage/"
# What ships needs no symbols: neither the debugging information (Debian's
# MinGW runtime DLLs carry 20 MiB of it for libstdc++ alone) nor the COFF
# symbol table, which the linker leaves in every image and which is half of
# kestrune.exe. The relocations stay.
for file in "${shipped[@]}"; do
    "$strip" --strip-all "$stage/$(basename "$file")"
done
signing=false
if "$top/scripts/sign-windows.sh" --wanted; then
    signing=true
    export KESTRUNE_SIGN_URL=${KESTRUNE_SIGN_URL:-$homepage}
    for file in "${shipped[@]}"; do
        "$top/scripts/sign-windows.sh" "$stage/$(basename "$file")"
    done
fi
crlf "$top/packaging/debian/copyright" >"$stage/copyright.txt"
# The readme names the DLLs that ship: "tqVelmora.dll" or "tqVelmora.dll,
# a.dll and b.dll".
dlls=()
for file in "${shipped[@]}"; do
    [[ "$file" == *.dll ]] && dlls+=("$(basename "$file")")
done
dll_list=${dlls[0]}
for ((i = 1; i < ${#dlls[@]}; i++)); do
    dll_list+=$([[ $i -eq $((${#dlls[@]} - 1)) ]] && echo " and " || echo ", ")${dlls[i]}
done
sed "s/@VERSION@/$version/g; s/@DLLS@/$dll_list/g" "$top/packaging/windows/README.txt.in" | crlf >"$stage/README.txt"

zip_file="$out/kestrune-$version-win64.zip"
(cd "$out" && zip -q -X -r "$zip_file" "$name")

# The installer ships what the zip holds but its readme, which is about the
# zip; the uninstaller removes those files by name.
payload="$out/nsis/payload.nsh"
nsis_string() { local s=${1//\$/\$\$}; printf '"%s"' "$s"; }
{
    echo "; Written by scripts/package-windows.sh: the files the installer ships."
    echo "!macro InstallPayload"
    for file in "${shipped[@]}" "$stage/copyright.txt"; do
        echo "    File $(nsis_string "$stage/$(basename "$file")")"
    done
    echo "!macroend"
    echo "!macro RemovePayload"
    for file in "${shipped[@]}" "$stage/copyright.txt"; do
        echo "    Delete \"\$INSTDIR\\$(basename "$file")\""
    done
    echo "!macroend"
} >"$payload"

setup_file="$out/kestrune-$version-setup.exe"
nsis_options=()
[[ -n "$homepage" ]] && nsis_options+=("-DHOMEPAGE=$homepage")
# makensis signs the uninstaller that it writes into the installer.
$signing && nsis_options+=("-DSIGN=\"$top/scripts/sign-windows.sh\" \"%1\"")
makensis -V2 -WX -NOCD \
    "-DVERSION=$version" "-DVERSION_QUAD=$quad" "-DPAYLOAD=$payload" \
    "-DICON=$top/resources/icon/kestrune.ico" "-DLICENSE=$stage/copyright.txt" \
    "-DDESCRIPTION=$description" "-DOUTFILE=$setup_file" "${nsis_options[@]}" \
    "$top/packaging/windows/kestrune.nsi"
$signing && "$top/scripts/sign-windows.sh" "$setup_file"

ls -l "$zip_file" "$setup_file"
"$top/scripts/package-windows-sdk.sh" "$build" "$out" # the tqVelmora SDK zip
