#!/usr/bin/env bash
# Every test program of the development build under Valgrind's memcheck: any invalid read or write,
# use of an undefined value, or memory lost for good fails the run. Child processes the tests start
# (later starts of the single-instance tests, killed savers) are checked as well. The Xvfb scripts
# are left out: they run the reader as a separate program, which the sanitizer build checks.
# Usage: scripts/valgrind.sh [build-dir]   (default build/dev)
set -euo pipefail
BUILD=${1:-build/dev}
SUPP=$(dirname "$0")/valgrind.supp
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
export ORVENDAL_SETTINGS=${ORVENDAL_SETTINGS:-$log/settings.reg}
failed=0
start=$(date +%s)
for t in "$BUILD"/tests/*_tests; do
    [ -x "$t" ] || continue
    name=$(basename "$t")
    t0=$(date +%s)
    if valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite \
            --show-leak-kinds=definite --trace-children=yes --trace-children-skip='*/sh,*/bash,*/env' \
            --child-silent-after-fork=yes --suppressions="$SUPP" --log-file="$log/$name.%p.log" \
            "$t" >"$log/$name.out" 2>&1; then
        echo "valgrind: $name clean ($(( $(date +%s) - t0 )) s)"
    else
        failed=1
        echo "valgrind: $name FAILED ($(( $(date +%s) - t0 )) s)"
        tail -n 30 "$log/$name.out"
        grep -l "ERROR SUMMARY: [1-9]" "$log/$name".*.log | head -n 3 | xargs -r -n 1 sed -n '1,80p'
    fi
done
echo "valgrind: done in $(( $(date +%s) - start )) s"
exit $failed
