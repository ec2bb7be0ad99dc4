#!/usr/bin/env bash
# Installs what the tests need, checks the formatting of the C and C++ files,
# then builds and runs the whole suite three times, each a preset of
# CMakePresets.json with its build folder build/<preset>: an optimised build
# with g++ (release), a clang build under AddressSanitizer and
# UndefinedBehaviorSanitizer, LeakSanitizer included (sanitize), and the
# Windows build, cross-compiled with MinGW-w64, with its tests run under Wine
# (windows). The Windows build folder is first configured afresh and built by
# the README's own commands, exactly as written there.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/install-deps.sh" packages-run.txt packages-test.txt

jobs=$(nproc)
status=0

# Every C and C++ file of the repository, as git lists it now, against
# .clang-format.
check_format() {
    echo "=== format: clang-format"
    local files=()
    while IFS= read -r -d '' file; do
        [[ -f "$top/$file" ]] && files+=("$file")
    done < <(git -C "$top" ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
    if [[ ${#files[@]} -eq 0 ]]; then
        echo "format: git lists no C or C++ files in $top" >&2
        return 1
    fi
    (cd "$top" && clang-format-14 --dry-run --Werror "${files[@]}") || {
        echo "format: the files above are not clang-format clean (clang-format-14 -i <file> fixes them)" >&2
        return 1
    }
    echo "format: ${#files[@]} files clean"
}

run_suite() {
    local name=$1
    echo "=== $name: configure and build"
    (cd "$top" && cmake --preset "$name" >/dev/null)
    (cd "$top" && cmake --build --preset "$name" -j "$jobs")
    echo "=== $name: test"
    (cd "$top" && ctest --preset "$name" -j "$jobs") || status=1
}

# The README's Windows build commands: the indented block under "## Windows".
readme_windows_commands() {
    awk '/^## / { section = $0; next }
         section == "## Windows" && /^    / { print substr($0, 5); seen = 1; next }
         seen { exit }' "$top/README.md"
}

check_format || status=1
run_suite release
run_suite sanitize

# The Windows tests share one wineserver in the build's Wine prefix; it is
# stopped when the suite is done, however it ends.
wine_launcher="$top/build/windows/wine/kestrune-wine"
trap '[[ -x "$wine_launcher" ]] && "$wine_launcher" --stop' EXIT
commands=$(readme_windows_commands)
[[ "$commands" == *cmake* ]] || { echo "README.md: no cmake commands under \"## Windows\"" >&2; exit 1; }
echo "=== windows: the README's commands, on a fresh configure of build/windows"
printf '%s\n' "$commands"
# A fresh cache, as cmake --fresh makes it (the option defaults of a new
# build folder), but the objects of an earlier run, which the same commands
# do not build again; the warnings are errors here as in every suite (the
# default of KESTRUNE_WERROR comes from the environment).
rm -rf "$top/build/windows/CMakeCache.txt" "$top/build/windows/CMakeFiles"
(cd "$top" && KESTRUNE_WERROR=ON bash -euo pipefail -c "$commands") || {
    echo "the README's Windows commands failed" >&2
    exit 1
}
run_suite windows
exit $status
