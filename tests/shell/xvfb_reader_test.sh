#!/usr/bin/env bash
# The reader in a real window: scripts/xvfb-demo-test.sh drives it under a private Xvfb server (a
# real X client presses Right and clicks, then the session ends with SIGTERM); this script then checks
# that it had opened on This Week's lesson, by finding the lesson after it in the settings file the
# reader wrote when it ended.
# Usage: tests/shell/xvfb_reader_test.sh [build-dir]   (default build/dev)
set -euo pipefail
BUILD_DIR=${1:-build/dev}
READER=$(realpath "$BUILD_DIR/platform/app/orvendal")
TOOL=$BUILD_DIR/tools/orvendal-tool
[ -x "$READER" ] && [ -x "$TOOL" ] || { echo "xvfb-reader-test: build orvendal and orvendal-tool first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
settings=$work/settings.reg

# The drive script gives the reader a settings file of its own; this stand-in keeps the reader's
# settings where they can be read afterwards, and becomes the reader (same process, same window).
cat >"$work/reader" <<WRAP
#!/bin/sh
ORVENDAL_SETTINGS='$settings' exec '$READER' "\$@"
WRAP
chmod +x "$work/reader"

# A sanitizer build reports what system libraries (D-Bus, under SDL) leave behind at exit.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(realpath "$(dirname "$0")/lsan.supp"):print_suppressions=0}

this_week=$(ORVENDAL_SETTINGS=$settings "$TOOL" this-week | cut -f 5)
# A reading font chosen on an earlier run, so that the reader does not open the font dialog first.
printf '%s\n' 'Orvendal Settings 1' '[HKEY_CURRENT_USER\Software\Kelvarin\Orvendal]' \
    '"FontName"="DejaVu Sans"' >"$settings"
expected=$((this_week % 53 + 1))
ORVENDAL_PROGRAM=$work/reader bash "$(dirname "$0")/../../scripts/xvfb-demo-test.sh" "$BUILD_DIR"

[ -s "$settings" ] || { echo "xvfb-reader-test: FAIL: the reader wrote no settings" >&2; exit 1; }
want=$(printf '"Lesson"=dword:%08x' "$expected")
if ! grep -qix "$want" "$settings"; then
    echo "xvfb-reader-test: FAIL: expected $want (This Week is lesson $this_week, then Right); the file holds:" >&2
    sed 's/^/  /' "$settings" >&2
    exit 1
fi
flags=$(sed -n 's/^"Flags"=dword:\([0-9a-fA-F]*\)$/\1/p' "$settings")
if [ -z "$flags" ] || (( (16#$flags & 0x4) == 0 )); then
    echo "xvfb-reader-test: FAIL: the lesson is not marked as chosen (Flags $flags)" >&2
    exit 1
fi
echo "xvfb-reader-test: ok (opened on lesson $this_week, closed on lesson $expected)"
