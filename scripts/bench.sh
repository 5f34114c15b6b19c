#!/usr/bin/env bash
# Runs every benchmark program in build/bench/bench.
set -euo pipefail
shopt -s nullglob
for b in build/bench/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" --benchmark_counters_tabular=true
done
