#!/usr/bin/env bash
# What the reader keeps, in real windows under private Xvfb servers:
#   - two readers, one per display, share one settings file: each adds a bookmark, one quits, then
#     the other; the file holds both bookmarks and those it had, and the place of the last to quit;
#   - a settings file of random bytes is kept aside and said at start, in a box over the reader's
#     window, before the first run's font dialog;
#   - values out of range (a lesson the book does not have, a font size of 65536, a window wider than
#     any screen) open This Week's lesson in a window that fits the screen, without an error box.
# Usage: tests/shell/xvfb_settings_test.sh [build-dir]   (default build/dev)
set -euo pipefail
BUILD_DIR=${1:-build/dev}
READER=$(realpath "$BUILD_DIR/platform/sdl/orvendal")
TOOL=$BUILD_DIR/tools/orvendal-tool
TEST_NAME=xvfb-settings-test
# shellcheck source=tests/xvfb_lib.sh
. "$(dirname "$0")/../xvfb_lib.sh"
[ -x "$READER" ] && [ -x "$TOOL" ] || fail "build orvendal and orvendal-tool first"
need_tools Xvfb xdotool xprop xwininfo

pids=()
on_cleanup() { for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done; }
skip_library_leaks
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run ORVENDAL_SETTINGS=$work/settings.reg
FAIL_SHOWS=("settings|$work/settings.reg")
on_fail() { for f in "$work"/*.err; do [ -s "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" >&2 || true; done; }

setting() { sed -n "s/^\"$1\"=\(.*\)\$/\1/p" "$work/settings.reg"; }
# The visible windows of reader $2 on display $1.
windows_of() { DISPLAY=$1 xdotool search --onlyvisible --pid "$2" 2>/dev/null || true; }
# Waits until reader $2 on display $1 shows at least $3 windows.
wait_windows() {
    local tries=$((STEP_TIMEOUT * 10))
    while [ "$(windows_of "$1" "$2" | grep -c .)" -lt "$3" ]; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "reader $2 showed fewer than $3 windows on $1"
        alive "$2" || fail "reader $2 ended"
        sleep 0.1
    done
}
# Focuses reader $2's first window on display $1 and sends it the keys that follow.
keys_to() {
    local display=$1 pid=$2 w
    shift 2
    w=$(windows_of "$display" "$pid" | head -n 1)
    DISPLAY=$display timeout "$STEP_TIMEOUT" xdotool windowfocus --sync "$w" || fail "could not focus $pid"
    DISPLAY=$display xdotool key --delay 150 "$@"
    sleep 0.3
}
start_on() {  # display, name
    DISPLAY=$1 "$READER" 2>"$work/$2.err" &
    started=$!
    pids+=("$started")
}
quit() {  # display, pid
    keys_to "$1" "$2" ctrl+q
    local tries=$((STEP_TIMEOUT * 20))
    while alive "$2"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "reader $2 did not end after Ctrl+Q"
        sleep 0.05
    done
    wait "$2" || fail "reader $2 ended with status $?"
}

display_a="" display_b=""
launch_xvfb display_a 800x700x24
launch_xvfb display_b 800x700x24

# 1. Two readers on one file.
write_settings '"FontName"="DejaVu Sans"' '"Lesson"=dword:00000014' '"Flags"=dword:d1140044' \
    '"Bookmarks"=hex:07,00,0c,00,00,00'
start_on "$display_a" first
first=$started
wait_windows "$display_a" "$first" 1
start_on "$display_b" second
second=$started
wait_windows "$display_b" "$second" 1
keys_to "$display_a" "$first" F10 b          # bookmarks lesson 20
keys_to "$display_b" "$second" Right F10 b   # lesson 21, bookmarked
quit "$display_a" "$first"
[ "$(setting Bookmarks)" = "hex:07,00,0c,00,14,00,00,00" ] || fail "the first reader saved $(setting Bookmarks)"
quit "$display_b" "$second"
[ "$(setting Bookmarks)" = "hex:07,00,0c,00,14,00,15,00,00,00" ] ||
    fail "bookmarks after both readers: $(setting Bookmarks)"
[ "$(setting Lesson)" = "dword:00000015" ] || fail "the last reader's lesson was not kept: $(setting Lesson)"

# 2. A damaged file, said at start in a box above the window, before the font dialog.
head -c 300 /dev/urandom >"$work/settings.reg"
cp "$work/settings.reg" "$work/random"
start_on "$display_a" damaged
reader=$started
wait_windows "$display_a" "$reader" 2
kept=$(ls "$work"/settings.reg.damaged-* 2>/dev/null | head -n 1)
[ -n "$kept" ] && cmp -s "$kept" "$work/random" || fail "the damaged file was not kept aside at start"
grep -q "could not be read whole; it was kept as $kept" "$work/damaged.err" || fail "not said at start"
box="" main=""
for w in $(windows_of "$display_a" "$reader"); do
    owner=$(DISPLAY=$display_a xprop -id "$w" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # //p')
    if [ -n "$owner" ]; then box=$w main_hex=$owner; fi
done
[ -n "$box" ] || fail "no box over the reader's window"
for w in $(windows_of "$display_a" "$reader"); do
    [ "$(printf '0x%x' "$w")" = "$main_hex" ] && main=$w
done
[ -n "$main" ] || fail "the box is not held above the reader's own window (it is transient for $main_hex)"
DISPLAY=$display_a xdotool search --onlyvisible --name '^Choose Font$' >/dev/null 2>&1 &&
    fail "the font dialog came before the box"
DISPLAY=$display_a timeout "$STEP_TIMEOUT" xdotool windowfocus --sync "$box" || fail "could not focus the box"
DISPLAY=$display_a xdotool key Return
tries=$((STEP_TIMEOUT * 10))
until DISPLAY=$display_a xdotool search --onlyvisible --name '^Choose Font$' >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "no font dialog after the box"
    sleep 0.1
done
DISPLAY=$display_a xdotool key Escape
sleep 0.3
quit "$display_a" "$reader"
[ "$(ls "$work"/settings.reg.damaged-* | grep -c .)" -eq 1 ] || fail "kept more than once"
head -n 1 "$work/settings.reg" | grep -q '^Orvendal Settings 1$' || fail "the file was not replaced"

# 3. Values out of range.
rm -f "$work"/settings.reg*
write_settings '"FontName"="DejaVu Sans"' '"Lesson"=dword:00000999' '"FontSize"=dword:00010000' \
    '"WindowWidth"=dword:00004001' '"WindowHeight"=dword:00000200' '"Flags"=dword:d1140044'
start_on "$display_a" ranges
reader=$started
wait_windows "$display_a" "$reader" 1
sleep 0.5
[ "$(windows_of "$display_a" "$reader" | grep -c .)" -eq 1 ] || fail "a box beside the window"
w=$(windows_of "$display_a" "$reader" | head -n 1)
width=$(DISPLAY=$display_a xwininfo -id "$w" | sed -n 's/^ *Width: //p')
[ "$width" -le 800 ] || fail "a window $width pixels wide on a screen of 800"
quit "$display_a" "$reader"
this_week=$("$TOOL" this-week | cut -f 5)
[ "$(setting Lesson)" = "dword:$(printf '%08x' "$this_week")" ] || fail "lesson $(setting Lesson), not This Week's"
[ "$(setting FontSize)" = "dword:00000048" ] || fail "font size $(setting FontSize), not the largest offered"
[ ! -s "$work/ranges.err" ] || fail "the reader wrote on standard error"
echo "$TEST_NAME: ok"
