#!/usr/bin/env bash
# Runs every benchmark program in build/bench/bench.
set -euo pipefail
shopt -s nullglob
for b in build/bench/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" --benchmark_counters_tabular=true
done

# Start-up to the first frame of the real reader under Xvfb, warm font caches.
if [ -x build/bench/platform/sdl/orvendal ]; then
    echo "== start-up to first frame (Xvfb)"
    bash bench/startup_xvfb.sh build/bench/platform/sdl/orvendal 40
fi
