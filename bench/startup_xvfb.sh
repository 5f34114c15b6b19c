#!/usr/bin/env bash
# Start-up of the reader to its first presented frame, in a real window on a private Xvfb server:
# the whole process is timed with ORVENDAL_EXIT_AFTER_FIRST_FRAME=1 (the reader quits right after
# its first frame, writing no settings). One untimed run warms the font caches first.
# The server runs with -noreset, as a desktop's does: by default Xvfb resets once its last client
# leaves, recompiling its keymap (it runs xkbcomp) while the next run connects, so every run but the
# first also timed the server's reset after the run before it (some 14 ms of server time here).
# Usage: bench/startup_xvfb.sh [PROGRAM] [RUNS]   (default build/bench/platform/sdl/orvendal, 30)
set -euo pipefail
PROGRAM=${1:-build/bench/platform/sdl/orvendal}
RUNS=${2:-30}
[ -x "$PROGRAM" ] || { echo "no reader at $PROGRAM" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

display=
for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
    if [ -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
done
[ -n "$display" ] || { echo "could not start Xvfb" >&2; exit 1; }

export DISPLAY=$display ORVENDAL_SETTINGS=$work/settings.reg XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
ORVENDAL_EXIT_AFTER_FIRST_FRAME=1 "$PROGRAM" >/dev/null

# Wall time is what the reader waits; CPU time (user + system) is what the process itself spends,
# which a busy machine disturbs less.
TIMEFORMAT='%3R %3U %3S'
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for _ in $(seq "$RUNS"); do
    { time ORVENDAL_EXIT_AFTER_FIRST_FRAME=1 "$PROGRAM" >/dev/null 2>&1; } 2>>"$work/times"
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
awk -v runs="$RUNS" -v before="$load_before" -v after="$load_after" '
    { wall[NR] = $1 * 1000; cpu[NR] = ($2 + $3) * 1000 }
    function report(name, a,    i, j, t, sum) {
        for (i = 1; i <= NR; i++) for (j = i + 1; j <= NR; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
        for (i = 1; i <= NR; i++) sum += a[i]
        printf "  %-4s min %.0f ms, median %.0f ms, mean %.0f ms, max %.0f ms\n", name, a[1], a[int((NR + 1) / 2)],
            sum / NR, a[NR]
    }
    END {
        printf "start-up to first frame, %d runs (load average %s before, %s after):\n", runs, before, after
        report("wall", wall)
        report("cpu", cpu)
    }' "$work/times"
