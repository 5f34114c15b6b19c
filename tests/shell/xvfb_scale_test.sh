#!/usr/bin/env bash
# The reader at scale 2 in a real window: under a private Xvfb server it runs once at scale 1 and
# once with Xft.dpi 192, and the second window must be twice the first's size, with the text's
# line pitch and its glyphs' height twice as large in a screenshot. Then the search dialog's
# on-screen keyboard must be twice its 154 pixels wide, and a click on its top right key (alef) must
# type that letter: the search string the reader saves is that letter.
# Usage: tests/shell/xvfb_scale_test.sh [build-dir]   (default build/dev)
set -euo pipefail
BUILD_DIR=${1:-build/dev}
READER=$(realpath "$BUILD_DIR/platform/app/orvendal")
STEP_TIMEOUT=${STEP_TIMEOUT:-10}
TEST_NAME=xvfb-scale-test
# shellcheck source=tests/xvfb_lib.sh
. "$(dirname "$0")/../xvfb_lib.sh"
[ -x "$READER" ] || fail "build orvendal first"
need_tools Xvfb xdotool xwininfo xprop import convert python3

start_xvfb 1400x1800x24
write_settings '"FontName"="DejaVu Sans"' '"Lesson"=dword:00000001' '"LastPosition"=dword:00000000'

size() { xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}'; }

# The ink bands (rows with dark pixels) of the window's text, as "pitch height": the commonest
# distance between the tops of neighbouring bands (lines of a paragraph) and the tallest band of one
# line (a lamed over a final letter), over the lower two thirds.
bands() {
    convert "$1" -colorspace gray -depth 8 pgm:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
px = parts[4]
rows = [any(b < 60 for b in px[y * w:(y + 1) * w]) for y in range(h)]
bands, start = [], None
for y in range(h // 3, h):
    if rows[y] and start is None: start = y
    if not rows[y] and start is not None: bands.append((start, y)); start = None
tops = [b[0] for b in bands]
pitches = [b - a for a, b in zip(tops, tops[1:])]
heights = [b - a for a, b in bands]
mode = lambda xs: max(sorted(set(xs)), key=xs.count)
pitch = mode(pitches)
print(pitch, max(h for h in heights if h < pitch))'
}

# One run at the scale given in the environment: the window's size and the text's bands.
measure() {
    local name=$1
    shift
    start_reader "$@"
    wait_app_window
    sleep 1
    local geometry
    geometry=$(size)
    import -window "$wid" "$work/window.png" 2>/dev/null || fail "no screenshot"
    if [ -n "${ORVENDAL_TEST_OUT:-}" ]; then mkdir -p "$ORVENDAL_TEST_OUT" && cp "$work/window.png" "$ORVENDAL_TEST_OUT/xvfb_scale_$name.png"; fi
    echo "$geometry $(bands "$work/window.png")" >"$work/measured"
}

measure 1 ORVENDAL_SCALE=1
read -r w1 h1 pitch1 ink1 <"$work/measured"
end_app
# The second run at Xft.dpi 192, the desktop's own setting (the resources xrdb keeps on the root
# window), from the reader's default size.
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	192"
write_settings '"FontName"="DejaVu Sans"' '"Lesson"=dword:00000001' '"LastPosition"=dword:00000000'
measure 2
read -r w2 h2 pitch2 ink2 <"$work/measured"
[ "$w2" -eq $((2 * w1)) ] && [ "$h2" -eq $((2 * h1)) ] || fail "window ${w2}x${h2} at 2, ${w1}x${h1} at 1"
twice() { [ $(($1 - 2 * $2)) -le 2 ] && [ $((2 * $2 - $1)) -le 2 ]; }
twice "$pitch2" "$pitch1" || fail "line pitch $pitch2 at 2, $pitch1 at 1"
twice "$ink2" "$ink1" || fail "glyph height $ink2 at 2, $ink1 at 1"

# The search dialog: its keyboard's top edge is the first black run of about 2 x 154 pixels in the
# window (the edit box above it is wider).
focus_app_window
xdotool key alt+F3
sleep 1
import -window root "$work/dialog.png" 2>/dev/null || fail "no screenshot of the dialog"
if [ -n "${ORVENDAL_TEST_OUT:-}" ]; then cp "$work/dialog.png" "$ORVENDAL_TEST_OUT/xvfb_scale_dialog.png"; fi
# Only the reader's window is searched: the screen around it is black.
read -r wx wy < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
read -r kx ky klen < <(convert "$work/dialog.png" -crop "${w2}x${h2}+${wx}+${wy}" +repage -colorspace gray -depth 8 pgm:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
px = parts[4]
best = (0, 0, 0)
for y in range(h):
    row = px[y * w:(y + 1) * w]
    x = 0
    while x < w:
        if row[x] < 64:
            s = x
            while x < w and row[x] < 64: x += 1
            if best[2] == 0 and 280 <= x - s <= 340: best = (s, y, x - s)
        x += 1
print(*best)')
[ "$klen" -ge 306 ] && [ "$klen" -le 310 ] || fail "the keyboard's top edge is $klen pixels long (want 308)"
# Key 1 is the top row's rightmost key: cells of 17 x 25, doubled.
xdotool mousemove $((wx + kx + 2 * (8 * 17 + 8))) $((wy + ky + 2 * 12)) click 1
sleep 0.3
xdotool key Return
sleep 1
end_app
grep -qix '"SearchString"=hex:61,00' "$work/settings.reg" ||
    fail "a click on the alef key did not type it: $(grep -i searchstring "$work/settings.reg" || echo no string)"
echo "xvfb-scale-test: ok (window ${w1}x${h1} -> ${w2}x${h2}, line pitch $pitch1 -> $pitch2, glyph height $ink1 -> $ink2, keyboard $klen px)"
