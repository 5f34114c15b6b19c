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
if [ -x build/bench/platform/app/orvendal ]; then
    echo "== start-up to first frame (Xvfb)"
    bash bench/startup_xvfb.sh build/bench/platform/app/orvendal 40
fi

# The floors under it: the same start on SDL2 alone, and on Xlib alone (what a leaner backend starts
# from); each paired with xterm -e true like the reader.
floors=$(mktemp -d)
trap 'rm -rf "$floors"' EXIT
if cc -O2 bench/startup_floor_sdl.c $(pkg-config --cflags --libs sdl2) -o "$floors/sdl_floor" 2>/dev/null; then
    echo "== start-up floor: SDL2 alone (Xvfb)"
    bash bench/startup_xvfb.sh "$floors/sdl_floor" 40
fi
if cc -O2 bench/startup_floor_x11.c -lX11 -o "$floors/x11_floor" 2>/dev/null; then
    echo "== start-up floor: Xlib alone (Xvfb)"
    bash bench/startup_xvfb.sh "$floors/x11_floor" 40
fi

# 2 MB through the X11 clipboard, out and in (INCR), beside the same transfer between plain clients.
if [ -x build/bench/tests/x11_clipboard_driver ]; then
    echo "== clipboard: 2 MB out and in through INCR (Xvfb)"
    bash bench/clipboard_xvfb.sh build/bench 20
fi
