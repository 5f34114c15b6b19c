#!/usr/bin/env bash
# One reader per user per display, under private Xvfb servers:
#   - a storm of 100 starts within a second against the display a reader runs on: exactly one
#     window stays, every other start exits 0 promptly, and the running reader gets the hand-over
#     (its window is in front, so it shows This Week); its settings are kept;
#   - a start with no display says so and exits non-zero; it hands over to nobody;
#   - a start on another display opens a reader of its own there;
#   - a start while the running reader is stopped (it holds the lock and cannot answer) waits, then
#     says so and exits non-zero; it never becomes a second reader.
# Usage: tests/shell/xvfb_instance_test.sh [build-dir]   (default build/dev)
set -euo pipefail
BUILD_DIR=${1:-build/dev}
READER=$(realpath "$BUILD_DIR/platform/app/orvendal")
TOOL=$BUILD_DIR/tools/orvendal-tool
TEST_NAME=xvfb-instance-test
# shellcheck source=tests/xvfb_lib.sh
. "$(dirname "$0")/../xvfb_lib.sh"
[ -x "$READER" ] && [ -x "$TOOL" ] || fail "build orvendal and orvendal-tool first"
need_tools Xvfb xdotool
STARTS=${STARTS:-100}

# The readers this script started; a stopped one is woken so that it can be ended.
pids=()
on_cleanup() { for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null; kill -KILL "$p" 2>/dev/null; done; }
skip_library_leaks
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run ORVENDAL_SETTINGS=$work/settings.reg

FAIL_SHOWS=("settings|$work/settings.reg")
on_fail() { for f in "$work"/*.err; do [ -s "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" >&2 || true; done; }
windows_on() { DISPLAY=$1 xdotool search --onlyvisible --classname '^orvendal$' 2>/dev/null | grep -c . || true; }

# Waits up to $2 tenths of a second for a visible reader window on display $1.
wait_window() {
    local tries=$2
    while [ "$(windows_on "$1")" -lt 1 ]; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

setting() { sed -n "s/^\"$1\"=\(.*\)\$/\1/p" "$work/settings.reg"; }

display_a="" display_b=""
launch_xvfb display_a 800x800x24
launch_xvfb display_b 800x800x24

# A reader who chose a lesson other than This Week's, with a font and bookmarks of their own.
this_week=$("$TOOL" this-week | cut -f 5)
chosen=$((this_week % 53 + 1))
cat >"$work/settings.reg" <<EOF
Orvendal Settings 1

[HKEY_CURRENT_USER\\Software\\Kelvarin\\Orvendal]
"FontName"="DejaVu Sans"
"FontSize"=dword:00000012
"Lesson"=dword:$(printf '%08x' "$chosen")
"Flags"=dword:d1140044
"Bookmarks"=hex:07,00,0c,00,00,00
EOF

DISPLAY=$display_a "$READER" 2>"$work/first.err" &
first=$!
pids+=("$first")
wait_window "$display_a" 100 || fail "the first reader opened no window"
wid=$(DISPLAY=$display_a xdotool search --onlyvisible --classname '^orvendal$' | head -n 1)
DISPLAY=$display_a timeout 5 xdotool windowfocus --sync "$wid" || fail "could not focus the window"

# The storm: every start waits at a gate (a lock this script holds), then all go at once.
storm=()
exec 8>"$work/gate"
flock -x 8
for i in $(seq "$STARTS"); do
    (
        exec 8>&-
        flock -s 9
        DISPLAY=$display_a exec "$READER" 9<&- 2>"$work/storm.$i.err"
    ) 9<"$work/gate" &
    storm+=($!)
done
sleep 0.5
started=$(date +%s%N)
flock -u 8
exec 8>&-
failed=0
for p in "${storm[@]}"; do wait "$p" || failed=$((failed + 1)); done
took=$(( ($(date +%s%N) - started) / 1000000 ))
[ "$failed" -eq 0 ] || fail "$failed of $STARTS starts exited non-zero"
alive "$first" || fail "the first reader ended in the storm"
[ "$(windows_on "$display_a")" -eq 1 ] || fail "$(windows_on "$display_a") windows after the storm, expected 1"
cat "$work"/storm.*.err >"$work/storm.err"
rm -f "$work"/storm.*.err
[ ! -s "$work/storm.err" ] || fail "the handing-over starts wrote on standard error"
[ "$took" -lt 30000 ] || fail "the storm took ${took} ms"

# No display at all: said, non-zero, and nobody was asked.
rc=0
env -u DISPLAY "$READER" 2>"$work/nodisplay.err" || rc=$?
[ "$rc" -ne 0 ] || fail "a start without a display exited 0"
grep -q "no display" "$work/nodisplay.err" || fail "a start without a display did not say so"
rm -f "$work/nodisplay.err"

# Another display: a reader of its own there.
DISPLAY=$display_b "$READER" 2>"$work/second.err" &
second=$!
pids+=("$second")
wait_window "$display_b" 100 || fail "a start on another display opened no window there"
alive "$second" || fail "the reader on the other display ended"
kill -TERM "$second"
wait "$second" || fail "the reader on the other display ended with status $?"

# The first reader stopped: a later start cannot be answered and must not become a second reader.
kill -STOP "$first"
rc=0
start_wait=$(date +%s)
DISPLAY=$display_a timeout 30 "$READER" 2>"$work/stopped.err" || rc=$?
waited=$(( $(date +%s) - start_wait ))
kill -CONT "$first"
[ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] || fail "a start behind a stopped reader ended with status $rc"
grep -q "did not answer" "$work/stopped.err" || fail "a start behind a stopped reader did not say why"
[ "$(windows_on "$display_a")" -eq 1 ] || fail "a start behind a stopped reader opened a window"
rm -f "$work/stopped.err"

# The first reader ends and keeps what it showed: This Week, from the hand-over; the reader's font
# and bookmarks untouched by the hundred starts.
kill -TERM "$first"
wait "$first" || fail "the first reader ended with status $?"
[ "$(setting Lesson)" = "dword:$(printf '%08x' "$this_week")" ] ||
    fail "Lesson $(setting Lesson): the hand-over did not reach the reader (This Week is $this_week)"
[ "$(setting FontName)" = '"DejaVu Sans"' ] || fail "the font name was lost"
[ "$(setting Bookmarks)" = "hex:07,00,0c,00,00,00" ] || fail "the bookmarks were lost"
[ -s "$work/first.err" ] && fail "the first reader wrote on standard error"
echo "xvfb-instance-test: ok ($STARTS starts at once, all handed over in ${took} ms;" \
    "no display refused; own reader on another display; a start behind a stopped reader gave up in ${waited} s)"
