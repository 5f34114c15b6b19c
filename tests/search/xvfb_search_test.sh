#!/usr/bin/env bash
# The search in the real reader under a private Xvfb server, driven through the X server with
# xdotool: Alt+F3 opens the dialog, a Hebrew word is typed in reading order on a Hebrew keyboard
# layout, Enter searches, F3 searches again; then SIGTERM ends the reader, and the settings it wrote
# must hold the word in the stored (visual) order and the lesson of its second hit, which
# orvendal-tool search names. A picture of each step is kept when ORVENDAL_TEST_OUT is set.
# Usage: tests/search/xvfb_search_test.sh [build-dir]   (default build/dev)
set -euo pipefail
BUILD_DIR=${1:-build/dev}
READER=$(realpath "$BUILD_DIR/platform/app/orvendal")
TOOL=$BUILD_DIR/tools/orvendal-tool
STEP_TIMEOUT=10
TEST_NAME=xvfb-search-test
# shellcheck source=tests/xvfb_lib.sh
. "$(dirname "$0")/../xvfb_lib.sh"
[ -x "$READER" ] && [ -x "$TOOL" ] || fail "build orvendal and orvendal-tool first"
need_tools Xvfb xdotool setxkbmap

shot() {
    if [ -n "${ORVENDAL_TEST_OUT:-}" ] && command -v import >/dev/null; then
        mkdir -p "$ORVENDAL_TEST_OUT"
        import -window root "$ORVENDAL_TEST_OUT/xvfb_search_$1.png" 2>/dev/null || true
    fi
}

word=בניין
# The first hit Search Again reaches from the top of This Week's lesson, and the hit after it in the
# order orvendal-tool lists them (Search Again's order), round the book.
this_week=$(ORVENDAL_SETTINGS=$work/none.reg "$TOOL" this-week | cut -f 5)
first=$("$TOOL" search "$word" --from "$this_week" | cut -f 1,2) || fail "no hit from lesson $this_week"
mapfile -t hits < <("$TOOL" search "$word" | cut -f 1,2)
second=""
for i in "${!hits[@]}"; do
    [ "${hits[$i]}" = "$first" ] && second=${hits[$(((i + 1) % ${#hits[@]}))]}
done
[ -n "$second" ] || fail "the first hit $first is not in the list"
first_lesson=${first%%$'\t'*}
second_lesson=${second%%$'\t'*}

start_xvfb 800x800x24
setxkbmap -layout il

# A face is chosen already, so that the first run's font dialog does not come first.
write_settings '"FontName"="DejaVu Sans"'
start_reader
wait_app_window
focus_app_window
sleep 0.3
shot 0_start
xdotool key alt+F3
sleep 0.5
# The letters in reading order, as a user with a Hebrew layout types them. xdotool may lend a spare
# key code to a letter and lend it again to the next one; the pause lets each arrive under its own.
xdotool key --delay 150 hebrew_bet hebrew_nun hebrew_yod hebrew_yod hebrew_finalnun
sleep 0.3
shot 1_typed
xdotool key Return
sleep 0.8
shot 2_first_hit
xdotool key F3
sleep 0.8
shot 3_second_hit

end_app
grep -qix '"SearchString"=hex:70,6a,6a,71,62,00' "$work/settings.reg" ||
    fail "the word is not stored in visual order: $(grep -i searchstring "$work/settings.reg")"
want=$(printf '"Lesson"=dword:%08x' "$second_lesson")
grep -qix "$want" "$work/settings.reg" ||
    fail "expected $want (from This Week $this_week: $first, then $second): $(grep -i '"lesson"' "$work/settings.reg")"
echo "xvfb-search-test: ok (typed; found in lesson $first_lesson, then in lesson $second_lesson)"
