#!/usr/bin/env bash
# 2 MB through the X11 clipboard on a private Xvfb server, both ways, each through INCR:
#   out: the window layer owns the clipboard (x11_clipboard_driver put), a plain-Xlib client reads it
#   in:  xclip owns it, the layer reads it (x11_clipboard_driver bench-get)
# and, as the yardstick, the same 2 MB between xclip and the plain-Xlib client, no layer at either end.
# Each figure is the median of RUNS whole transfers (request to last byte), in milliseconds.
# Usage: bench/clipboard_xvfb.sh [BUILD_DIR] [RUNS]   (default build/bench, 20)
set -euo pipefail
BUILD_DIR=${1:-build/bench}
RUNS=${2:-20}
DRIVER=$BUILD_DIR/tests/x11_clipboard_driver
HELPER=$BUILD_DIR/tests/x11_selection_helper
[ -x "$DRIVER" ] && [ -x "$HELPER" ] || { echo "build x11_clipboard_driver and x11_selection_helper in $BUILD_DIR" >&2; exit 2; }

TEST_NAME=clipboard-xvfb
# shellcheck source=tests/xvfb_lib.sh
. "$(dirname "$0")/../tests/xvfb_lib.sh"
owner_pid=""
on_cleanup() { if [ -n "$owner_pid" ]; then kill "$owner_pid" 2>/dev/null; fi; }
start_xvfb 640x480x24

awk 'BEGIN { for (i = 0; i < 60000; i++) printf "%06d שלום עולם, line of text\r\n", i }' >"$work/big.txt"
awk 'BEGIN { printf "{\\rtf1\\ansi "; for (i = 0; i < 70000; i++) printf "\\u1488\\u1489 %06d old\\par\\par\r\n", i; printf "}\r\n" }' >"$work/big.rtf"

own() {  # owner kind file: starts an owner and waits until it owns the clipboard
    if [ "$1" = layer ]; then
        "$DRIVER" put "$2" "$3" 600000 >"$work/ready" &
        owner_pid=$!
        for _ in $(seq 100); do grep -q ready "$work/ready" && break; sleep 0.05; done
    else
        xclip -quiet -selection clipboard -t "$4" -i "$3" >/dev/null 2>&1 &
        owner_pid=$!
        sleep 0.3
    fi
}
disown_clipboard() { kill "$owner_pid" 2>/dev/null; wait "$owner_pid" 2>/dev/null || true; owner_pid=""; }
report() { read -r bytes median min; printf '%-44s %8d bytes  median %7.2f ms  min %7.2f ms\n' "$1" "$bytes" "$median" "$min"; }

for kind in text rtf; do
    file=$work/big.txt target=UTF8_STRING
    [ "$kind" = rtf ] && file=$work/big.rtf target=text/rtf
    own layer "$kind" "$file"
    "$HELPER" read "$target" "$RUNS" 2>/dev/null | report "out: layer -> Xlib client ($target)"
    disown_clipboard
    own xclip "$kind" "$file" "$target"
    "$DRIVER" bench-get "$kind" "$RUNS" | report "in:  xclip -> layer ($target)"
    "$HELPER" read "$target" "$RUNS" 2>/dev/null | report "yardstick: xclip -> Xlib client ($target)"
    disown_clipboard
done
