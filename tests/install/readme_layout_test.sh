#!/usr/bin/env bash
# The README's table of folders against the tree: every folder the table names exists, and every
# top-level folder of the tree is named in it (or each of its rooms is), so that the table cannot
# drift from the sources.
# Usage: tests/install/readme_layout_test.sh [source-dir]   (default: the tree this script is in)
set -euo pipefail
SRC=$(realpath "${1:-$(dirname "$0")/../..}")
fail() { echo "readme-layout: FAIL: $*" >&2; exit 1; }

# The rows of the "## Layout" section: "| `a/`, `b/` | what they hold |".
named=$(awk '/^## /{inside = ($0 == "## Layout")} inside && /^\| `/' "$SRC/README.md" |
    cut -d'|' -f2 | grep -o '`[^`]*`' | tr -d '`' | sed 's:/*$::')
[ -n "$named" ] || fail "README.md has no table of folders under '## Layout'"

for folder in $named; do
    [ -d "$SRC/$folder" ] || fail "README.md names $folder/, which is not in the tree"
done
# A folder the table splits into its rooms (platform/draw/, platform/window/ ...) must have every room
# named instead.
for dir in "$SRC"/*/; do
    folder=$(basename "$dir")
    case $folder in build | build-* | Testing) continue ;; esac
    grep -qx -- "$folder" <<<"$named" && continue
    grep -q -- "^$folder/" <<<"$named" || fail "$folder/ is in the tree but not in README.md's table of folders"
    for room in "$dir"*/; do
        grep -qx -- "$folder/$(basename "$room")" <<<"$named" ||
            fail "$folder/$(basename "$room")/ is in the tree but not in README.md's table of folders"
    done
done
echo "readme-layout: ok ($(wc -l <<<"$named") folders)"
