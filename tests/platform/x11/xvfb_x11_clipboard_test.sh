#!/usr/bin/env bash
# The window layer's X11 clipboard against other X clients, under a private Xvfb server:
# - text and rich text put there by the layer are read back by xclip under every target it offers
#   (small, and 2 MB, which goes out in INCR pieces), and TARGETS and TIMESTAMP are answered;
# - text and rich text put there by xclip are read by the layer (small, and 2 MB through INCR);
# - an owner that never answers, or stops in the middle of an INCR transfer, makes the layer's read
#   fail within about a second, not hang;
# - at the end the layer hands its data to a clipboard manager (SAVE_TARGETS, read through MULTIPLE);
# - SDL's text clipboard, the backend without X, carries text out and in (on SDL's X11 driver here), in a
#   build with the SDL backend.
# Usage: tests/platform/x11/xvfb_x11_clipboard_test.sh [build-dir]   (default build/dev)
set -euo pipefail
BUILD_DIR=${1:-build/dev}
DRIVER=$(realpath "$BUILD_DIR/tests/x11_clipboard_driver")
HELPER=$(realpath "$BUILD_DIR/tests/x11_selection_helper")
STEP_TIMEOUT=10
SILENT_LIMIT_MS=1500
# SDL's start leaves D-Bus's allocations behind, outside the program's reach.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(realpath "$(dirname "$0")/../../shell/lsan.supp"):print_suppressions=0}
TEXT_TARGETS="UTF8_STRING text/plain;charset=utf-8"
RTF_TARGETS="text/rtf application/rtf text/richtext"

TEST_NAME=xvfb-x11-clipboard-test
# shellcheck source=tests/xvfb_lib.sh
. "$(dirname "$0")/../../xvfb_lib.sh"
FAIL_SHOWS=()
pids=()
on_cleanup() { for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done; }
need_tools Xvfb xclip cmp
[ -x "$DRIVER" ] && [ -x "$HELPER" ] || fail "build x11_clipboard_driver and x11_selection_helper first"

# Starts a program in the background that prints "ready" once it is, and waits for that line.
start_ready() {
    local out=$1
    shift
    rm -f "$out"  # a "ready" left by the one before must not count
    "$@" >"$out" 2>"$out.err" &
    pids+=($!)
    local tries=$((STEP_TIMEOUT * 10))
    until grep -q ready "$out" 2>/dev/null; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "$* did not get ready"
        sleep 0.1
    done
}
stop_all() {
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    pids=()
}
xclip_reads() { timeout "$STEP_TIMEOUT" xclip -selection clipboard -t "$1" -o >"$work/got" 2>/dev/null && cmp -s "$work/got" "$2"; }

# Fixtures: Hebrew with Latin and line ends, a rich text, and 2 MB of each.
printf 'שָׁלוֹם world\r\nשורה שנייה \\ {x}\r\n' >"$work/small.txt"
printf '{\\rtf1\\ansi{\\fonttbl{\\f0 David;}}\\rtlpar \\u1513\\u1500 x\\par\r\n}\r\n' >"$work/small.rtf"
awk 'BEGIN { for (i = 0; i < 60000; i++) printf "%06d שלום עולם, line of text\r\n", i }' >"$work/big.txt"
awk 'BEGIN { printf "{\\rtf1\\ansi "; for (i = 0; i < 70000; i++) printf "\\u1488\\u1489 %06d old\\par\\par\r\n", i; printf "}\r\n" }' >"$work/big.rtf"
[ "$(stat -c %s "$work/big.txt")" -gt 2000000 ] && [ "$(stat -c %s "$work/big.rtf")" -gt 2000000 ] || fail "fixtures too small"

start_xvfb 640x480x24

# 1. The layer owns the clipboard; xclip reads every target.
for size in small big; do
    for kind in text rtf; do
        file="$work/$size.$( [ $kind = text ] && echo txt || echo rtf )"
        start_ready "$work/put" "$DRIVER" put "$kind" "$file"
        targets=$TEXT_TARGETS
        [ "$kind" = rtf ] && targets=$RTF_TARGETS
        timeout "$STEP_TIMEOUT" xclip -selection clipboard -t TARGETS -o >"$work/targets" || fail "no TARGETS"
        for t in TARGETS TIMESTAMP MULTIPLE $targets; do
            grep -qxF "$t" "$work/targets" || fail "TARGETS of $size $kind lacks $t"
        done
        timeout "$STEP_TIMEOUT" xclip -selection clipboard -t TIMESTAMP -o >"$work/time" || fail "no TIMESTAMP"
        [ -s "$work/time" ] || fail "an empty TIMESTAMP"
        for t in $targets; do
            xclip_reads "$t" "$file" || fail "xclip read $t of the $size $kind differently"
        done
        stop_all
    done
done

# 2. xclip owns the clipboard; the layer reads it.
for size in small big; do
    for kind in text rtf; do
        file="$work/$size.$( [ $kind = text ] && echo txt || echo rtf )"
        target=UTF8_STRING
        [ "$kind" = rtf ] && target=text/rtf
        xclip -quiet -selection clipboard -t "$target" -i "$file" >/dev/null 2>&1 &
        pids+=($!)
        tries=$((STEP_TIMEOUT * 10))
        until xclip_reads "$target" "$file"; do tries=$((tries - 1)); [ "$tries" -gt 0 ] || fail "xclip did not offer"; sleep 0.1; done
        "$DRIVER" get "$kind" "$work/layer" >"$work/ms" || fail "the layer read no $size $kind"
        cmp -s "$work/layer" "$file" || fail "the layer read the $size $kind differently"
        echo "read $size $kind from xclip in $(cat "$work/ms") ms"
        other=rtf
        [ "$kind" = rtf ] && other=text
        "$DRIVER" has "$kind" - || fail "the layer does not see the $kind that xclip offers"
        if "$DRIVER" has "$other" -; then fail "the layer sees $other that xclip does not offer"; fi
        stop_all
    done
done

# 3. An owner that never answers, and one that starts an INCR transfer and sends no piece.
for mode in silent stall; do
    start_ready "$work/$mode" "$HELPER" "$mode"
    rc=0
    "$DRIVER" get text "$work/layer" >"$work/ms" || rc=$?
    [ "$rc" -eq 3 ] || fail "a read from a $mode owner ended with $rc, not 3 (nothing)"
    ms=$(cut -d. -f1 "$work/ms")
    [ "$ms" -le "$SILENT_LIMIT_MS" ] || fail "a read from a $mode owner took $ms ms"
    echo "gave up on a $mode owner after $(cat "$work/ms") ms"
    # Append reads two formats: the owner is waited for once.
    rc=0
    "$DRIVER" get-both - "$work/layer" >"$work/ms" || rc=$?
    [ "$rc" -eq 3 ] || fail "two reads from a $mode owner ended with $rc, not 3 (nothing)"
    ms=$(cut -d. -f1 "$work/ms")
    [ "$ms" -le "$SILENT_LIMIT_MS" ] || fail "two reads from a $mode owner took $ms ms"
    stop_all
done

# 4. A clipboard manager takes the data when the layer's program ends.
for kind in text rtf; do
    file="$work/small.$( [ $kind = text ] && echo txt || echo rtf )"
    targets=$TEXT_TARGETS
    [ "$kind" = rtf ] && targets=$RTF_TARGETS
    rm -f "$work"/saved.*
    start_ready "$work/manager" "$HELPER" manager "$work/saved"
    timeout "$STEP_TIMEOUT" "$DRIVER" put "$kind" "$file" 200 --hand-over >/dev/null || fail "put with hand-over failed"
    for t in $targets; do
        cmp -s "$work/saved.${t//\//_}" "$file" || fail "the manager did not save $t of the $kind"
    done
    stop_all
done

# 5. SDL's text clipboard (the layer's backend without X), here on SDL's X11 driver: text out and in,
# in a build with the SDL backend.
if "$DRIVER" sdl; then
    export ORVENDAL_SDL_TEXT_CLIPBOARD=1
    start_ready "$work/put" "$DRIVER" put text "$work/small.txt"
    wait_reads() {
        local tries=$((STEP_TIMEOUT * 10))
        until xclip_reads UTF8_STRING "$1"; do tries=$((tries - 1)); [ "$tries" -gt 0 ] || fail "$2"; sleep 0.1; done
    }
    wait_reads "$work/small.txt" "xclip did not read the text put through SDL"
    stop_all
    xclip -quiet -selection clipboard -t UTF8_STRING -i "$work/small.txt" >/dev/null 2>&1 &
    pids+=($!)
    wait_reads "$work/small.txt" "xclip did not offer"
    "$DRIVER" get text "$work/layer" >/dev/null || fail "the layer read no text through SDL"
    cmp -s "$work/layer" "$work/small.txt" || fail "the layer read the text through SDL differently"
    "$DRIVER" has rtf - && fail "SDL's clipboard offers rich text"
    stop_all
    unset ORVENDAL_SDL_TEXT_CLIPBOARD
fi

echo "xvfb-x11-clipboard-test: ok"
