#!/usr/bin/env bash
# The search in the real reader under a private Xvfb server, driven through the X server with
# xdotool: Alt+F3 opens the dialog, a Hebrew word is typed in reading order on a Hebrew keyboard
# layout, Enter searches, F3 searches again; then SIGTERM ends the reader, and the settings it wrote
# must hold the word in the stored (visual) order and the lesson of its second hit, which
# orvendal-tool search names. A picture of each step is kept when ORVENDAL_TEST_OUT is set.
# Usage: tests/search/xvfb_search_test.sh [build-dir]   (default build/dev)
set -euo pipefail
BUILD_DIR=${1:-build/dev}
READER=$(realpath "$BUILD_DIR/platform/sdl/orvendal")
TOOL=$BUILD_DIR/tools/orvendal-tool
[ -x "$READER" ] && [ -x "$TOOL" ] || { echo "xvfb-search-test: build orvendal and orvendal-tool first" >&2; exit 1; }
for tool in Xvfb xdotool setxkbmap; do
    command -v "$tool" >/dev/null || { echo "xvfb-search-test: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "xvfb-search-test: FAIL: $*" >&2
    [ -s "$work/err" ] && sed 's/^/  stderr: /' "$work/err" >&2
    exit 1
}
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

Xvfb -displayfd 3 -screen 0 800x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
setxkbmap -layout il

mkdir -m 700 "$work/run"
env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/run" ORVENDAL_SETTINGS="$work/settings.reg" \
    "$READER" >"$work/out" 2>"$work/err" &
app_pid=$!
wid=$(timeout 10 xdotool search --sync --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1) || true
[ -n "$wid" ] || fail "no window appeared"
timeout 5 xdotool windowfocus --sync "$wid" || fail "could not focus the window"
sleep 0.3
shot 0_start
xdotool key alt+F3
sleep 0.5
# The letters in reading order, as a user with a Hebrew layout types them.
xdotool key hebrew_bet hebrew_nun hebrew_yod hebrew_yod hebrew_finalnun
sleep 0.3
shot 1_typed
xdotool key Return
sleep 0.8
shot 2_first_hit
xdotool key F3
sleep 0.8
shot 3_second_hit

kill -TERM "$app_pid"
rc=0
wait "$app_pid" || rc=$?
app_pid=""
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
grep -qix '"SearchString"=hex:70,6a,6a,71,62,00' "$work/settings.reg" ||
    fail "the word is not stored in visual order: $(grep -i searchstring "$work/settings.reg")"
want=$(printf '"Lesson"=dword:%08x' "$second_lesson")
grep -qix "$want" "$work/settings.reg" ||
    fail "expected $want (from This Week $this_week: $first, then $second): $(grep -i '"lesson"' "$work/settings.reg")"
echo "xvfb-search-test: ok (typed; found in lesson $first_lesson, then in lesson $second_lesson)"
