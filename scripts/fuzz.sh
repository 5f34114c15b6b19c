#!/usr/bin/env bash
# Runs every fuzz target in build/fuzz/fuzz for the given number of seconds each, or, with FUZZ_RUNS
# set, for that many inputs each (FUZZ_ONLY=name runs one target); fails on the first crash, leak or
# sanitizer report, printing the target's log. Prints the inputs run and the time each target took.
set -euo pipefail
SECONDS_EACH=${1:-60}
RUNS=${FUZZ_RUNS:-}
BUILD=${FUZZ_BUILD:-build/fuzz}
shopt -s nullglob
targets=("$BUILD"/fuzz/fuzz_*)
for t in "${targets[@]}"; do
    [ -x "$t" ] || continue
    name=$(basename "$t")
    [ -z "${FUZZ_ONLY:-}" ] || [ "$name" = "$FUZZ_ONLY" ] || [ "$name" = "fuzz_$FUZZ_ONLY" ] || continue
    corpus=$BUILD/corpus/$name
    mkdir -p "$corpus"
    seeds=fuzz/seeds/${name#fuzz_}
    [ -d "$seeds" ] || seeds=""
    log=$BUILD/$name.log
    if [ -n "$RUNS" ]; then limit=(-runs="$RUNS"); else limit=(-max_total_time="$SECONDS_EACH"); fi
    t0=$(date +%s)
    if ! "$t" "${limit[@]}" -print_final_stats=1 -artifact_prefix="$BUILD"/ \
            "$corpus" $seeds >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "fuzz: $name failed"
        exit 1
    fi
    runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz: $name ran $runs inputs in $(( $(date +%s) - t0 ))s, clean"
done
echo "fuzz: ${#targets[@]} targets"
