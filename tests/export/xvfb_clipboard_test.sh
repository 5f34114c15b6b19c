#!/usr/bin/env bash
# Copy and Append in the real reader under a private Xvfb server, read back by another X client:
# Ctrl+C (xdotool) puts lesson 5 on the CLIPBOARD selection, and xclip reads the rich text (the
# same bytes as `orvendal-tool export 5 --rtf`) and the plain text (as `export 5 --text`); then
# xclip offers a 2 MB rich text, Ctrl+E appends the lesson to it, and xclip reads one document:
# the old one, the separator and the lesson (as `export 5 --rtf --append-to` that file). When the
# reader ends, it hands that document and its text to a clipboard manager (SAVE_TARGETS).
# Usage: tests/export/xvfb_clipboard_test.sh [build-dir]   (default build/dev)
set -euo pipefail
BUILD_DIR=${1:-build/dev}
READER=$(realpath "$BUILD_DIR/platform/app/orvendal")
TOOL=$(realpath "$BUILD_DIR/tools/orvendal-tool")
HELPER=$(realpath "$BUILD_DIR/tests/x11_selection_helper")
LESSON=5
STEP_TIMEOUT=10

TEST_NAME=xvfb-clipboard-test
# shellcheck source=tests/xvfb_lib.sh
. "$(dirname "$0")/../xvfb_lib.sh"
FAIL_SHOWS=("reader stderr|$work/err")
xclip_pid="" manager_pid=""
on_cleanup() { for pid in $xclip_pid $manager_pid; do kill -KILL "$pid" 2>/dev/null || true; done; }
need_tools Xvfb xdotool xclip cmp
[ -x "$READER" ] && [ -x "$TOOL" ] && [ -x "$HELPER" ] || fail "build orvendal, orvendal-tool and x11_selection_helper first"

# The clipboard's data of a target, as another program reads it.
read_clipboard() { timeout 5 xclip -selection clipboard -t "$1" -o >"$2"; }
same_as() { read_clipboard "$1" "$work/got" && cmp -s "$work/got" "$2"; }

"$TOOL" export "$LESSON" --rtf >"$work/copy.rtf"
"$TOOL" export "$LESSON" --text >"$work/copy.txt"
{
    head -n 1 "$work/copy.rtf"
    awk 'BEGIN { for (i = 0; i < 56000; i++) printf "\\u1488\\u1489 \\u1490 old text\\par\\par\r\n" }'
    printf '}\r\n'
} >"$work/big.rtf"
"$TOOL" export "$LESSON" --rtf --append-to "$work/big.rtf" >"$work/appended.rtf"

write_settings '"FontName"="David CLM"' '"FontAsciiBase"=dword:000005d0' \
    "\"Lesson\"=dword:$(printf %08x "$LESSON")" '"Flags"=dword:d1140044'
start_xvfb 1024x768x24
skip_library_leaks
start_reader
wait_app_window
focus_app_window

xdotool key ctrl+c
wait_for "the rich text of Copy" same_as text/rtf "$work/copy.rtf"
same_as UTF8_STRING "$work/copy.txt" || fail "the plain text differs from orvendal-tool export $LESSON --text"

# Another program takes the clipboard with 2 MB of rich text; the reader appends to it.
xclip -selection clipboard -t text/rtf -i "$work/big.rtf" &
xclip_pid=$!
wait_for "xclip to offer the old document" same_as text/rtf "$work/big.rtf"
xdotool key ctrl+e
wait_for "the appended document" same_as text/rtf "$work/appended.rtf"
head -c "$(($(stat -c %s "$work/big.rtf") - 3))" "$work/big.rtf" | cmp -s - <(head -c "$(($(stat -c %s "$work/big.rtf") - 3))" "$work/got") ||
    fail "the appended document does not start with the old one"
# The lesson's body, then the end of its own group and the document's closing.
body=$(($(stat -c %s "$work/copy.rtf") - $(head -n 1 "$work/copy.rtf" | wc -c) - 3))
tail -c "$((body + 4))" "$work/got" | cmp -s - <(tail -c "$((body + 3))" "$work/copy.rtf" | head -c "$body"; printf '}}\r\n') ||
    fail "the appended document does not end with the lesson"

# A clipboard manager runs; the reader hands it the appended document as it ends.
"$HELPER" manager "$work/saved" >"$work/manager" 2>&1 &
manager_pid=$!
wait_for "the clipboard manager" grep -q ready "$work/manager"
end_app
wait "$manager_pid" || fail "the clipboard manager was not handed the clipboard"
manager_pid=""
cmp -s "$work/saved.text_rtf" "$work/appended.rtf" || fail "the clipboard manager saved other rich text"
# xclip offered no text, so the text beside the appended document is the lesson's alone.
cmp -s "$work/saved.UTF8_STRING" "$work/copy.txt" || fail "the clipboard manager saved other text"
if grep -qE 'AddressSanitizer|runtime error:' "$work/err"; then fail "sanitizer report on stderr"; fi
echo "xvfb-clipboard-test: ok (lesson $LESSON, appended onto $(stat -c %s "$work/big.rtf") bytes)"
