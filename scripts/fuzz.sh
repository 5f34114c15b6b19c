#!/usr/bin/env bash
# Runs every fuzz target in build/fuzz/fuzz for the given number of seconds each; fails on the first
# crash, leak or sanitizer report, printing the target's log.
set -euo pipefail
SECONDS_EACH=${1:-60}
BUILD=${FUZZ_BUILD:-build/fuzz}
shopt -s nullglob
targets=("$BUILD"/fuzz/fuzz_*)
for t in "${targets[@]}"; do
    [ -x "$t" ] || continue
    name=$(basename "$t")
    corpus=$BUILD/corpus/$name
    mkdir -p "$corpus"
    seeds=fuzz/seeds/${name#fuzz_}
    [ -d "$seeds" ] || seeds=""
    log=$BUILD/$name.log
    if ! "$t" -max_total_time="$SECONDS_EACH" -print_final_stats=1 -artifact_prefix="$BUILD"/ \
            "$corpus" $seeds >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "fuzz: $name failed"
        exit 1
    fi
    runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz: $name ran $runs inputs in ${SECONDS_EACH}s, clean"
done
echo "fuzz: ${#targets[@]} targets"
