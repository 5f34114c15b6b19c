#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop needs of it: the programs run,
# the desktop entry and the AppStream metainfo validate, every icon has its size, and both manual
# pages render without a warning.
set -euo pipefail
BUILD_DIR=$(realpath "${1:?usage: install_test.sh BUILD_DIR}")
PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$BUILD_DIR" --prefix "$PREFIX" >/dev/null
APP=org.orvendal.Orvendal

for f in bin/orvendal bin/orvendal-tool share/applications/$APP.desktop share/metainfo/$APP.metainfo.xml \
         share/man/man1/orvendal.1 share/man/man1/orvendal-tool.1 share/icons/hicolor/scalable/apps/$APP.svg; do
    [ -e "$PREFIX/$f" ] || fail "$f is not installed"
done
[ -x "$PREFIX/bin/orvendal" ] && [ -x "$PREFIX/bin/orvendal-tool" ] || fail "the programs are not executable"
"$PREFIX/bin/orvendal" --version | grep -q '^orvendal (Orvendal) ' || fail "orvendal --version"
"$PREFIX/bin/orvendal-tool" --version | grep -q '^orvendal-tool (Orvendal) ' || fail "orvendal-tool --version"
"$PREFIX/bin/orvendal-tool" verify >/dev/null || fail "the installed tool does not find a sound book"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
for size in 16 32 48 64 128 256; do
    png="$PREFIX/share/icons/hicolor/${size}x${size}/apps/$APP.png"
    [ -e "$png" ] || fail "no ${size}x${size} icon"
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4, $7*256+$8}')
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size} pixel icon is ${w}x${h}"
done
grep -q '<svg' "$PREFIX/share/icons/hicolor/scalable/apps/$APP.svg" || fail "the scalable icon is no SVG"

desktop-file-validate "$PREFIX/share/applications/$APP.desktop" || fail "desktop entry"
grep -q '^Exec=orvendal$' "$PREFIX/share/applications/$APP.desktop" || fail "the entry starts something else"
appstreamcli validate --no-net "$PREFIX/share/metainfo/$APP.metainfo.xml" >/dev/null || fail "metainfo"

for page in orvendal orvendal-tool; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=all -l "$PREFIX/share/man/man1/$page.1" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man page $page: $warnings"
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$PREFIX/share/man/man1/$page.1" 2>/dev/null | grep -q 'SYNOPSIS' ||
        fail "man page $page does not render"
done
echo "install: all good in $PREFIX"
