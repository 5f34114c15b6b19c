#!/usr/bin/env bash
# The reading font and the web links in a real window: on a private Xvfb server, a real X client
# (xdotool) drives the reader from its first run. The font dialog opens before the lesson and Enter
# keeps the face preselected for it; Ctrl+F, Tab to the sizes, End (72) and Enter change the size; F1
# opens About, whose link Tab and Enter open; the menu's "Check For Updates" (F10, U) opens
# the update page; Ctrl+Q ends the reader. Started again over the settings it wrote, the reader comes
# up in its window without asking for the font, and ends by Ctrl+Q. The browser is a stand-in named
# by BROWSER, which xdg-open uses on a desktop it does not know; the settings file written at exit
# must hold the face and size.
# Usage: tests/shell/xvfb_font_test.sh [build-dir]   (default build/dev)
set -euo pipefail
BUILD_DIR=${1:-build/dev}
READER=$(realpath "$BUILD_DIR/platform/app/orvendal")
TOOL=$BUILD_DIR/tools/orvendal-tool
TEST_NAME=xvfb-font-test
# shellcheck source=tests/xvfb_lib.sh
. "$(dirname "$0")/../xvfb_lib.sh"
FAIL_SHOWS=("stderr|$work/err" "settings|$work/settings.reg" "opened|$work/opened")
[ -x "$READER" ] && [ -x "$TOOL" ] || fail "build orvendal and orvendal-tool first"
need_tools Xvfb xdotool xdg-open

# Waits up to five seconds for the stand-in browser to have noted $1 addresses.
wait_opened() {
    for _ in $(seq 50); do
        [ "$(grep -c . "$work/opened" 2>/dev/null || true)" -ge "$1" ] && return 0
        sleep 0.1
    done
    fail "the browser was given $(grep -c . "$work/opened" 2>/dev/null || echo 0) addresses, expected $1"
}

cat >"$work/browser" <<BROWSER
#!/bin/sh
printf '%s\n' "\$@" >>'$work/opened'
BROWSER
chmod +x "$work/browser"

default_face=$("$TOOL" fonts 2>/dev/null | awk -F'\t' '$4 == "default" { print $3 }')
[ -n "$default_face" ] || fail "orvendal-tool fonts names no default face"

start_xvfb 800x800x24
# xdg-open hands an address to $BROWSER on a desktop it does not recognise, as here.
reader_env=(-u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION BROWSER="$work/browser")
start_reader "${reader_env[@]}"
wait_app_window
focus_app_window
sleep 0.5

step() {  # keys, then a pause for the reader to handle them
    xdotool key "$@"
    sleep 0.4
    alive "$app_pid" || fail "the reader ended after the keys $*"
}
step Return                      # the first run's font dialog: keep the preselected face
step ctrl+f
step Tab
step End                         # the last size, 72
step Return
step F1                          # About; Tab takes the focus to its link
step Tab
step Return
wait_opened 1
step Escape
step F10                         # the Go menu
step u                           # Check For Updates
wait_opened 2
end_app ctrl+q

want_opened="https://orvendal.org/
https://orvendal.org/cgi-bin/upgrade?p=arm/Kelvarin/Orvendal&v=1.84a"
[ "$(cat "$work/opened")" = "$want_opened" ] || fail "the browser was given other addresses"
grep -qx "\"FontName\"=\"$default_face\"" "$work/settings.reg" || fail "FontName is not $default_face"
grep -qix '"FontSize"=dword:00000048' "$work/settings.reg" || fail "FontSize is not 72"
grep -qix '"FontAsciiBase"=dword:000005d0' "$work/settings.reg" || fail "FontAsciiBase is not 1488"

# The next start: the face is known, so the lesson's window comes up alone and stays up.
start_reader "${reader_env[@]}"
wait_app_window
sleep 1
alive "$app_pid" || fail "the second start ended by itself"
[ "$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l)" -eq 1 ] ||
    fail "the second start showed more than its window (the font dialog again?)"
focus_app_window
end_app ctrl+q
grep -qix '"FontSize"=dword:00000048' "$work/settings.reg" || fail "the second run lost FontSize 72"
echo "xvfb-font-test: ok (first run kept $default_face, Ctrl+F chose 72, About's link and Check For Updates opened; the next start came up without the font dialog)"
