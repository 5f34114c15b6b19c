#!/usr/bin/env bash
# Start-up of the reader to its first presented frame, in a real window on a private Xvfb server:
# the whole process is timed with ORVENDAL_EXIT_AFTER_FIRST_FRAME=1 (the reader quits right after
# its first frame, writing no settings), paired run by run with `xterm -e true` under the same server
# (A B A B ...), and the ratio reader/xterm is taken pair by pair, so that it holds while a shared
# machine's speed drifts. One untimed run of each warms the caches first.
# The server runs with -noreset (tests/xvfb_lib.sh), as a desktop's does: a server that resets once
# its last client leaves recompiles its keymap (it runs xkbcomp) while the next run connects, so every
# run but the first would also time the reset after the run before it (some 14 ms here).
# Usage: bench/startup_xvfb.sh [PROGRAM] [RUNS]   (default build/bench/platform/app/orvendal, 30)
set -euo pipefail
PROGRAM=${1:-build/bench/platform/app/orvendal}
RUNS=${2:-30}
[ -x "$PROGRAM" ] || { echo "no reader at $PROGRAM" >&2; exit 2; }

TEST_NAME=startup-xvfb
# shellcheck source=tests/xvfb_lib.sh
. "$(dirname "$0")/../tests/xvfb_lib.sh"
start_xvfb 1280x1024x24
export ORVENDAL_SETTINGS=$work/settings.reg XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
# A reader who chose a font before, as on every start but the first (which opens the font dialog).
write_settings '"FontName"="David CLM"' '"FontAsciiBase"=dword:000005d0'
ORVENDAL_EXIT_AFTER_FIRST_FRAME=1 "$PROGRAM" >/dev/null

XTERM=${XTERM:-xterm}
command -v "$XTERM" >/dev/null || { echo "no $XTERM to compare with (scripts/install-deps.sh)" >&2; exit 2; }
"$XTERM" -e true >/dev/null 2>&1

# Wall time is what the reader waits; CPU time (user + system) is what the process itself spends,
# which a busy machine disturbs less.
TIMEFORMAT='%3R %3U %3S'
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for _ in $(seq "$RUNS"); do
    { time ORVENDAL_EXIT_AFTER_FIRST_FRAME=1 "$PROGRAM" >/dev/null 2>&1; } 2>>"$work/reader"
    { time "$XTERM" -e true >/dev/null 2>&1; } 2>>"$work/xterm"
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
paste -d' ' "$work/reader" "$work/xterm" | awk -v runs="$RUNS" -v before="$load_before" -v after="$load_after" '
    { rw[NR] = $1 * 1000; rc[NR] = ($2 + $3) * 1000; xw[NR] = $4 * 1000; xc[NR] = ($5 + $6) * 1000
      qw[NR] = $4 > 0 ? $1 / $4 : 0; qc[NR] = ($5 + $6) > 0 ? ($2 + $3) / ($5 + $6) : 0 }
    function sort(a,    i, j, t) {
        for (i = 1; i <= NR; i++) for (j = i + 1; j <= NR; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    }
    function report(name, a, unit, fmt) {
        sort(a)
        printf "  %-22s min " fmt ", median " fmt ", max " fmt "%s\n", name, a[1], a[int((NR + 1) / 2)], a[NR], unit
    }
    END {
        printf "start-up to first frame, %d pairs reader / xterm -e true (load average %s before, %s after):\n",
            runs, before, after
        report("reader wall", rw, " ms", "%.0f")
        report("reader cpu", rc, " ms", "%.0f")
        report("xterm -e true wall", xw, " ms", "%.0f")
        report("xterm -e true cpu", xc, " ms", "%.0f")
        report("ratio wall (paired)", qw, "", "%.2f")
        report("ratio cpu (paired)", qc, "", "%.2f")
    }'
