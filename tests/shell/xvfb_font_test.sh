#!/usr/bin/env bash
# The reading font and the web links in a real window: on a private Xvfb server, a real X client
# (xdotool) drives the reader from its first run. The font dialog opens before the lesson and Enter
# keeps the face preselected for it; Ctrl+F, Tab to the sizes, End (72) and Enter change the size; F1
# opens About, whose link (it has the focus) Enter opens; the menu's "Check For Updates" (F10, U) opens
# the update page; Ctrl+Q ends the reader. The browser is a stand-in named by BROWSER, which xdg-open
# uses on a desktop it does not know; the settings file written at exit must hold the face and size.
# Usage: tests/shell/xvfb_font_test.sh [build-dir]   (default build/dev)
set -euo pipefail
BUILD_DIR=${1:-build/dev}
READER=$(realpath "$BUILD_DIR/platform/sdl/orvendal")
TOOL=$BUILD_DIR/tools/orvendal-tool
[ -x "$READER" ] && [ -x "$TOOL" ] || { echo "xvfb-font-test: build orvendal and orvendal-tool first" >&2; exit 1; }
for tool in Xvfb xdotool xdg-open; do
    command -v "$tool" >/dev/null || { echo "xvfb-font-test: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill -KILL "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "xvfb-font-test: FAIL: $*" >&2
    [ -s "$work/err" ] && sed 's/^/  stderr: /' "$work/err" >&2
    [ -s "$work/settings.reg" ] && sed 's/^/  settings: /' "$work/settings.reg" >&2
    [ -s "$work/opened" ] && sed 's/^/  opened: /' "$work/opened" >&2
    exit 1
}

alive() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
    [ -n "$state" ] && [ "$state" != Z ]
}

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

Xvfb -displayfd 3 -screen 0 800x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
mkdir -m 700 "$work/run"
# xdg-open hands an address to $BROWSER on a desktop it does not recognise, as here.
env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION \
    XDG_RUNTIME_DIR="$work/run" ORVENDAL_SETTINGS="$work/settings.reg" BROWSER="$work/browser" \
    "$READER" >/dev/null 2>"$work/err" &
app_pid=$!
wid=$(timeout 5 xdotool search --sync --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1) || true
[ -n "$wid" ] || fail "no window appeared"
timeout 5 xdotool windowfocus --sync "$wid" || fail "could not focus the window"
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
step F1                          # About; its link has the focus
step Return
wait_opened 1
step Escape
step F10                         # the Go menu
step u                           # Check For Updates
wait_opened 2
xdotool key ctrl+q
for _ in $(seq 30); do alive "$app_pid" || break; sleep 0.1; done
alive "$app_pid" && fail "Ctrl+Q did not end the reader"
rc=0
wait "$app_pid" || rc=$?
app_pid=
[ "$rc" -eq 0 ] || fail "exit status $rc"

want_opened="https://orvendal.org/
https://orvendal.org/cgi-bin/upgrade?p=arm/Kelvarin/Orvendal&v=1.84a"
[ "$(cat "$work/opened")" = "$want_opened" ] || fail "the browser was given other addresses"
grep -qx "\"FontName\"=\"$default_face\"" "$work/settings.reg" || fail "FontName is not $default_face"
grep -qix '"FontSize"=dword:00000048' "$work/settings.reg" || fail "FontSize is not 72"
grep -qix '"FontAsciiBase"=dword:000005d0' "$work/settings.reg" || fail "FontAsciiBase is not 1488"
echo "xvfb-font-test: ok (first run kept $default_face, Ctrl+F chose 72, About's link and Check For Updates opened)"
