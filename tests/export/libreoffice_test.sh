#!/usr/bin/env bash
# The rich text as a word processor reads it: LibreOffice, headless, converts lesson 53's rich
# text and lesson 3 appended onto a document LibreOffice itself wrote (letter_libreoffice.rtf, made
# from letter_libreoffice.txt by `soffice --convert-to rtf`) into plain text, in one start. Lesson
# 53's numbers, dates and Latin words must read as `orvendal-tool text` shows them; the letter must
# stay whole and the lesson keep every space and punctuation mark of `orvendal-tool export 3 --text`.
# Skips (status 77) when soffice is missing; scripts/install-deps.sh installs it.
# Usage: tests/export/libreoffice_test.sh [build-dir]   (default build/dev)
set -euo pipefail
BUILD_DIR=${1:-build/dev}
TOOL=$(realpath "$BUILD_DIR/tools/orvendal-tool")
HERE=$(dirname "$(realpath "$0")")
if ! command -v soffice >/dev/null; then
    echo "libreoffice_test: SKIPPED: soffice is not installed (scripts/install-deps.sh installs it)"
    exit 77
fi
fail() {
    echo "libreoffice_test: FAILED: $*" >&2
    exit 1
}
work=$(mktemp -d /tmp/orvendal-libreoffice.XXXXXX)
trap 'rm -rf "$work"' EXIT

"$TOOL" export 53 --rtf >"$work/lesson53.rtf"
"$TOOL" export 3 --rtf --append-to "$HERE/letter_libreoffice.rtf" >"$work/appended.rtf"
# A profile and a home of its own, so that parallel runs and a user's LibreOffice do not meet.
HOME=$work timeout 240 soffice -env:UserInstallation="file://$work/profile" --headless \
    --convert-to "txt:Text (encoded):UTF8" --outdir "$work/out" "$work/lesson53.rtf" "$work/appended.rtf" \
    >"$work/soffice.log" 2>&1 || fail "soffice failed: $(cat "$work/soffice.log")"
[ -s "$work/out/lesson53.txt" ] && [ -s "$work/out/appended.txt" ] || fail "soffice wrote no text: $(cat "$work/soffice.log")"

# Lines without a byte-order mark, CR, trailing spaces or empty lines: paragraphs as lines.
lines() { sed -e '1s/^\xEF\xBB\xBF//' -e 's/ *\r\?$//' | grep -v '^$' || true; }
tokens() { grep -oE '[A-Za-z0-9]+' || true; }

diff <(tokens <"$work/out/lesson53.txt") <("$TOOL" text 53 | tokens) >"$work/tokens.diff" ||
    fail "lesson 53's numbers and Latin words differ from orvendal-tool text: $(head -20 "$work/tokens.diff")"
grep -q '5\.10\.2024' "$work/out/lesson53.txt" || fail "lesson 53 does not read 5.10.2024"

lines <"$work/out/appended.txt" >"$work/appended.lines"
lines <"$HERE/letter_libreoffice.txt" >"$work/letter.lines"
n=$(wc -l <"$work/letter.lines")
head -n "$n" "$work/appended.lines" | cmp -s - "$work/letter.lines" ||
    fail "the letter is not whole: $(head -n "$n" "$work/appended.lines")"
[ "$(sed -n "$((n + 1))p" "$work/appended.lines")" = "*  *  *  *  *" ] || fail "no separator after the letter"
"$TOOL" export 3 --text | lines >"$work/lesson3.lines"
tail -n +"$((n + 2))" "$work/appended.lines" | diff - "$work/lesson3.lines" >"$work/lesson3.diff" ||
    fail "the appended lesson lost characters: $(head -20 "$work/lesson3.diff")"
echo "libreoffice_test: OK"
