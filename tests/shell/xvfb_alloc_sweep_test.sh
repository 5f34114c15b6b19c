#!/usr/bin/env bash
# The allocation-failure sweep in a real window: the reader under a private Xvfb server with its Nth
# allocation failing (ORVENDAL_FAIL_ALLOC, test builds), driven by xdotool through a short session
# (next lesson, the index, the search dialog, Copy, Append, a bookmark from the Go menu, the font
# dialog, Exit), every "Error" box answered with Enter. Each run must end by itself with status 0 or 1,
# never by a signal or only when killed; say nothing of an X error, an abort or a sanitizer report;
# and leave the settings file as it was or whole.
# Usage: tests/shell/xvfb_alloc_sweep_test.sh [build-dir] [every] [first]   (default build/dev 1 0)
#   tries every allocation up to `first`, then every `every`th, up to the count of a run without a
#   failure; every=1 tries them all.
set -euo pipefail
BUILD_DIR=${1:-build/dev}
EVERY=${2:-1}
FIRST=${3:-0}
READER=$(realpath "$BUILD_DIR/platform/app/orvendal")
TEST_NAME=xvfb-alloc-sweep-test
STEP_TIMEOUT=5
# shellcheck source=tests/xvfb_lib.sh
. "$(dirname "$0")/../xvfb_lib.sh"
FAIL_SHOWS=("stderr|$work/err" "settings|$work/settings.reg")
need_tools Xvfb xdotool
skip_library_leaks
start_xvfb 480x800x24

original() {
    write_settings '"FontName"="DejaVu Sans"' '"FontSize"=dword:0000000c' '"Lesson"=dword:0000000c' \
        '"Flags"=dword:d1140044' '"Bookmarks"=hex:07,00,00,00'
    cp "$work/settings.reg" "$work/original.reg"
}

# Enter on every "Error" box the reader shows.
answer_boxes() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$app_pid" --name '^Error$' 2>/dev/null); do
        xdotool windowfocus --sync "$w" key Return 2>/dev/null || true
        sleep 0.1
    done
}

# Keys for the reader's main window, when the reader still runs.
act() {
    alive "$app_pid" || return 0
    answer_boxes
    local w
    w=$(xdotool search --onlyvisible --pid "$app_pid" --name 'Orvendal$' 2>/dev/null | head -n 1) || true
    [ -n "$w" ] || return 0
    xdotool windowfocus --sync "$w" 2>/dev/null || return 0
    xdotool key "$@" 2>/dev/null || true
    sleep 0.15
}

# A settings file is whole: the header, the reader's key, then one value a line.
check_settings() {
    cmp -s "$work/settings.reg" "$work/original.reg" && return 0
    [ "$(head -n 1 "$work/settings.reg")" = "Orvendal Settings 1" ] || fail "$1: the settings file lost its header"
    grep -qx '\[HKEY_CURRENT_USER\\Software\\Kelvarin\\Orvendal\]' "$work/settings.reg" ||
        fail "$1: the settings file lost its key"
    if sed -n '4,$p' "$work/settings.reg" |
        grep -vE '^$|^"[A-Za-z ]+"=(dword:[0-9a-f]{8}|hex:([0-9a-f]{2}(,[0-9a-f]{2})*)?|".*")$' >/dev/null; then
        fail "$1: a settings line is not whole"
    fi
}

# One run with allocation $1 failing (0: none).
run() {
    local n=$1 rc=0 tries
    original
    rm -f "$work/count"
    start_reader ORVENDAL_FAIL_ALLOC="$n" ORVENDAL_ALLOC_COUNT_FILE="$work/count"
    FAIL_CONTEXT="allocation $n"
    tries=30
    until [ "$tries" -eq 0 ] || ! alive "$app_pid" ||
        xdotool search --onlyvisible --pid "$app_pid" >/dev/null 2>&1; do
        tries=$((tries - 1))
        sleep 0.1
    done
    act Right
    act ctrl+d
    act Escape
    act alt+F3
    act Escape
    act ctrl+c
    act ctrl+e
    act F10 b
    act ctrl+f
    act Escape
    act ctrl+q
    tries=$((STEP_TIMEOUT * 10))
    while alive "$app_pid"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || { kill -KILL "$app_pid"; fail "still running ${STEP_TIMEOUT}s after Exit"; }
        answer_boxes
        sleep 0.1
    done
    wait "$app_pid" || rc=$?
    app_pid=""
    [ "$rc" -eq 0 ] || [ "$rc" -eq 1 ] || fail "exit status $rc"
    if grep -qE 'X Error|terminate called|AddressSanitizer|runtime error:|Assertion|core dumped' "$work/err"; then
        fail "an error report on standard error"
    fi
    check_settings "allocation $n"
    FAIL_CONTEXT=""
}

run 0
total=$(cat "$work/count" 2>/dev/null || echo 0)
[ "$total" -gt 100 ] || fail "a run without a failure counted $total allocations"
tried=0
for ((n = 1; n <= total; n++)); do
    [ "$n" -le "$FIRST" ] || [ $((n % EVERY)) -eq 0 ] || continue
    run "$n"
    tried=$((tried + 1))
done
echo "xvfb-alloc-sweep-test: ok ($tried of $total allocations tried in a real window)"
