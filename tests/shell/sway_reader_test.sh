#!/usr/bin/env bash
# The reader on its native Wayland backend, under a private headless sway with no X display, driven
# by real Wayland clients. It starts with no keyboard at all (the compositor has none until wtype
# makes a virtual one); Ctrl+C as the very first key puts the lesson on the clipboard as text and rich
# text (wl-paste reads the same bytes as `orvendal-tool export`); after another program copied (wl-copy),
# Ctrl+E appends the lesson to that program's rich text; Page Down pages (the picture changes); the font
# dialog (Ctrl+F) and the search dialog (Alt+F3) each come as a floating window of their own (sway
# floats a toplevel with a parent and a fixed size), titled, and go with Escape; a second start hands
# over to the running reader and ends with status 0; and when the compositor is killed, the reader ends
# within a second with one line on standard error, a non-zero status, and its place saved.
# Usage: tests/shell/sway_reader_test.sh [build-dir]   (default build/dev)
set -euo pipefail
BUILD_DIR=${1:-build/dev}
READER=$(realpath "$BUILD_DIR/platform/app/orvendal")
TOOL=$(realpath "$BUILD_DIR/tools/orvendal-tool")
LESSON=5
STEP_TIMEOUT=10
TEST_NAME=sway-reader-test
# shellcheck source=tests/sway_lib.sh
. "$(dirname "$0")/../sway_lib.sh"
FAIL_SHOWS=("reader stderr|$work/err" "sway|$work/sway.log")
[ -x "$READER" ] && [ -x "$TOOL" ] || fail "build orvendal and orvendal-tool first"
need_tools sway wtype grim wl-copy wl-paste jq compare setpriv
skip_library_leaks

"$TOOL" export "$LESSON" --rtf >"$work/copy.rtf"
"$TOOL" export "$LESSON" --text >"$work/copy.txt"
{
    head -n 1 "$work/copy.rtf"
    awk 'BEGIN { for (i = 0; i < 8000; i++) printf "\\u1488\\u1489 \\u1490 old text\\par\\par\r\n" }'
    printf '}\r\n'
} >"$work/other.rtf"
"$TOOL" export "$LESSON" --rtf --append-to "$work/other.rtf" >"$work/appended.rtf"

paste_types() { as_user timeout 5 wl-paste --list-types; }
same_as() { as_user timeout 5 wl-paste --no-newline -t "$1" >"$work/got" && cmp -s "$work/got" "$2"; }
pictures_differ() {
    local n
    n=$(compare -metric AE "$1" "$2" null: 2>&1) || true
    [ "$n" != 0 ]
}
# Waits up to $2 tenths of a second for process $1 (a child of this shell) to end and sets rc to its
# exit status; fails (status 1) when it is still running.
end_status() {
    local tries=$2
    while alive "$1"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
    rc=0
    wait "$1" || rc=$?
}
no_rich_text() { ! paste_types | grep -qx text/rtf; }
dialog_up() { [ "$(dialogs_titled "$1")" -eq 1 ]; }
no_dialog() { [ "$(reader_windows | grep -c '^floating_con')" -eq 0 ]; }

write_settings '"FontName"="David CLM"' '"FontAsciiBase"=dword:000005d0' \
    "\"Lesson\"=dword:$(printf %08x "$LESSON")" '"Flags"=dword:d1140044'
start_sway 1
start_wl_reader
wait_for "the reader's window" reader_window_up
sleep 0.5

FAIL_CONTEXT="Copy as the first key"
keys -M ctrl c -m ctrl
wait_for "the rich text on the clipboard" same_as text/rtf "$work/copy.rtf"
types=$(paste_types)
for t in 'text/plain;charset=utf-8' UTF8_STRING TEXT text/rtf application/rtf; do
    grep -qx "$t" <<<"$types" || fail "the clipboard does not offer $t: $types"
done
same_as 'text/plain;charset=utf-8' "$work/copy.txt" || fail "the text differs from orvendal-tool export --text"

FAIL_CONTEXT="Append onto another program's rich text"
as_user wl-copy -t text/rtf <"$work/other.rtf"
wait_for "wl-copy to offer its document" same_as text/rtf "$work/other.rtf"
keys -M ctrl e -m ctrl
wait_for "the appended document" same_as text/rtf "$work/appended.rtf"
FAIL_CONTEXT="Copy after another program copied"
echo "another program's text" | as_user wl-copy
wait_for "wl-copy to take the clipboard" no_rich_text
keys -M ctrl c -m ctrl
wait_for "the reader's rich text again" same_as text/rtf "$work/copy.rtf"

FAIL_CONTEXT="paging"
shot "$work/before.png"
keys -k Next
paged() {
    shot "$work/after.png"
    pictures_differ "$work/before.png" "$work/after.png"
}
wait_for "Page Down to change the screen" paged

FAIL_CONTEXT="dialogs"
keys -M ctrl f -m ctrl
wait_for "the font dialog's window" dialog_up "Choose Font"
shot "$work/font.png"
pictures_differ "$work/after.png" "$work/font.png" || fail "the font dialog drew nothing"
keys -k Escape
wait_for "the font dialog to go" no_dialog
keys -M alt -k F3 -m alt
wait_for "the search dialog's window" dialog_up "Orvendal"
keys -k Escape
wait_for "the search dialog to go" no_dialog

FAIL_CONTEXT="a second start"
# It passes on a launcher's activation token, which the running reader activates its window with
# (sway lets an unknown token go).
exec_as_user XDG_ACTIVATION_TOKEN=launcher-token-1 ORVENDAL_SETTINGS="$work/settings.reg" "$READER" \
    >"$work/out2" 2>"$work/err2" &
second=$!
end_status "$second" $((STEP_TIMEOUT * 10)) || fail "the second start did not end"
[ "$rc" -eq 0 ] || fail "the second start ended with status $rc: $(cat "$work/err2")"
alive "$app_pid" || fail "the first reader ended"
[ "$(reader_windows | grep -c '^con')" -eq 1 ] || fail "a second reader window appeared"

FAIL_CONTEXT="the compositor killed"
keys -k Down -k Down -k Down
{
    kill -KILL "$sway_pid"
    wait "$sway_pid"
} 2>/dev/null || true
end_status "$app_pid" 10 || fail "still running a second after the compositor died"
app_pid=""
[ "$rc" -ne 0 ] && [ "$rc" -lt 128 ] || fail "exit status $rc"
[ "$(grep -c . "$work/err")" -eq 1 ] || fail "expected exactly one line on standard error"
grep -qx '"Lesson"=dword:0*'"$(printf %x "$LESSON")" "$work/settings.reg" || fail "the lesson was not saved"
position=$(sed -n "s/^\"LastPosition\"=dword://p" "$work/settings.reg")
[ -n "$position" ] && [ $((16#$position)) -gt 3 ] || fail "the place in the lesson was not saved (LastPosition ${position:-none})"
echo "$TEST_NAME: ok (no keyboard at start, Copy first and after another program, Append, paging, two dialogs, second start, compositor killed)"
