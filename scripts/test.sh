#!/usr/bin/env bash
# The whole test suite: the optimised build, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of every fuzz target so that they keep building.
set -euo pipefail
JOBS=${JOBS:-$(nproc)}
export ORVENDAL_SETTINGS=${ORVENDAL_SETTINGS:-$(mktemp -d)/settings.reg}

echo "== build (dev)"
cmake --preset dev >/dev/null
cmake --build build/dev -j "$JOBS"
echo "== tests (dev)"
ctest --test-dir build/dev --output-on-failure -j "$JOBS"
build/dev/tools/orvendal-tool verify

echo "== build (asan+ubsan)"
cmake --preset asan >/dev/null
cmake --build build/asan -j "$JOBS"
echo "== tests (asan+ubsan)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS=suppressions=$PWD/tests/shell/lsan.supp:print_suppressions=0 \
    ctest --test-dir build/asan --output-on-failure -j "$JOBS"

echo "== fuzz smoke"
cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j "$JOBS" --target fuzzers
bash scripts/fuzz.sh 5
