#!/usr/bin/env bash
# Fuzzes the library and the wrappers: builds the libFuzzer targets with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer in build/fuzz, then runs
# every target for the given number of seconds (default 300), as many at once
# as there are processors. Each target keeps its corpus in
# build/fuzz/corpus/<target> between runs; an input that breaks the contract
# is written to build/fuzz/findings/ and the script fails.
#
#   scripts/fuzz.sh [seconds-per-target]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-300}
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: $0 [seconds-per-target]" >&2; exit 2; }
"$top/scripts/install-deps.sh" packages-run.txt packages-test.txt

build="$top/build/fuzz"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DKESTRUNE_SANITIZE=ON \
      -DKESTRUNE_BUILD_FUZZ=ON -DKESTRUNE_BUILD_APP=OFF -DKESTRUNE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_all

mapfile -t targets < <(cd "$build/bin" && ls fuzz_* | grep -v '^fuzz_write_seeds$')
mkdir -p "$build/findings" "$build/logs"

fuzz_one() {
    local target=$1 rc=0
    mkdir -p "$build/corpus/$target"
    "$build/bin/$target" -max_total_time="$seconds" -timeout=20 -max_len=2048 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$target-" \
        "$build/corpus/$target" "$build/fuzz/seeds/$target" >"$build/logs/$target.log" 2>&1 || rc=$?
    echo "$rc" >"$build/logs/$target.rc"
}

echo "Fuzzing ${#targets[@]} targets for $seconds s each"
running=0
for target in "${targets[@]}"; do
    fuzz_one "$target" &
    running=$((running + 1))
    if (( running >= $(nproc) )); then
        wait -n
        running=$((running - 1))
    fi
done
wait

status=0
for target in "${targets[@]}"; do
    result=ok
    [[ $(cat "$build/logs/$target.rc") == 0 ]] || { result=FINDING; status=1; }
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$target.log" | tail -1)
    printf '%-32s %-8s %12s runs\n' "$target" "$result" "${runs:-?}"
done
if (( status != 0 )); then
    echo "Findings (inputs in $build/findings, logs in $build/logs):"
    ls "$build/findings"
fi
exit $status
