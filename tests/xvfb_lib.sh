# shellcheck shell=bash
# Shared by the scripts that drive a program under a private Xvfb server (sourced, not run).
# It makes the work folder $work, removed at exit together with the Xvfb servers and the program it
# started, and gives fail(), waiting, starting a server and starting the reader.
# The sourcing script sets before sourcing:
#   TEST_NAME       the name its messages start with
#   STEP_TIMEOUT    seconds allowed for one step (default 5)
# and may set at any time:
#   FAIL_CONTEXT    shown after FAIL, in brackets, when set
#   FAIL_SHOWS      "label|file" pairs whose lines fail() shows when the file is not empty
#                   (default: the program's standard error)
# and may define on_cleanup, run at exit before the rest is ended, and on_fail, run by fail() before
# it shows FAIL_SHOWS.

STEP_TIMEOUT=${STEP_TIMEOUT:-5}
work=$(mktemp -d)
app_pid=""
xvfb_pid=""
xvfb_pids=()
FAIL_SHOWS=("stderr|$work/err")

xvfb_cleanup() {
    set +e
    if declare -F on_cleanup >/dev/null; then on_cleanup; fi
    if [ -n "$app_pid" ]; then kill -KILL "$app_pid" 2>/dev/null; fi
    for pid in "${xvfb_pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap xvfb_cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "$TEST_NAME: FAIL${FAIL_CONTEXT:+ ($FAIL_CONTEXT)}: $*" >&2
    local pair
    if declare -F on_fail >/dev/null; then on_fail; fi
    for pair in "${FAIL_SHOWS[@]}"; do
        if [ -s "${pair#*|}" ]; then sed "s|^|  ${pair%%|*}: |" "${pair#*|}" >&2; fi
    done
    exit 1
}

# Fails unless every named command is installed.
need_tools() {
    local tool
    for tool in "$@"; do command -v "$tool" >/dev/null || fail "$tool is not installed (make deps)"; done
}

# Whether the process runs (an ended child stays a zombie until it is waited for).
alive() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
    [ -n "$state" ] && [ "$state" != Z ]
}

# Runs the command until it succeeds, every 50 ms, for at most STEP_TIMEOUT seconds; fails sooner
# when the program ends meanwhile.
wait_for() {
    local what=$1 tries=$((STEP_TIMEOUT * 20))
    shift
    until "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "timed out waiting for $what"
        if [ -n "$app_pid" ] && ! alive "$app_pid"; then fail "the program ended while waiting for $what"; fi
        sleep 0.05
    done
}

# Starts an Xvfb server of screen $2 (WxHxD; further arguments go to Xvfb) and sets the variable
# named $1 to its display name. Xvfb picks a free display itself and writes its number once it
# accepts connections. It runs with -noreset, as a desktop's server does: by default Xvfb resets
# whenever its last client leaves and refuses the next one meanwhile ("no display available").
launch_xvfb() {
    local name=$1 screen=$2 file
    shift 2
    file=$(mktemp "$work/display.XXXXXX")
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$@" 3>"$file" >>"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    xvfb_pids+=("$xvfb_pid")
    wait_for "Xvfb to start" test -s "$file"
    printf -v "$name" ':%s' "$(head -n 1 "$file")"
}

# Starts the server the program runs on (arguments as launch_xvfb's after the name) and exports its
# DISPLAY; xvfb_pid is that server.
start_xvfb() {
    local display
    launch_xvfb display "$@"
    export DISPLAY=$display
}

# A sanitizer build still checks every memory access, but not leaks here: the X, GL and D-Bus
# libraries under the window keep memory to the end and are unloaded before the check, so their
# reports cannot be told apart from ours. Our own code's leaks are checked by the headless tests.
# ORVENDAL_LEAK_CHECK=1 checks leaks anyway.
skip_library_leaks() {
    if [ "${ORVENDAL_LEAK_CHECK:-0}" != 1 ]; then
        export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    fi
}

# Writes the reader's settings file $work/settings.reg: the header and the reader's own key, then
# the given lines.
write_settings() {
    printf '%s\n' 'Orvendal Settings 1' '' '[HKEY_CURRENT_USER\Software\Kelvarin\Orvendal]' "$@" \
        >"$work/settings.reg"
}

# Starts $READER on the X display alone, with its own runtime folder and the settings file
# $work/settings.reg; standard output and error go to $work/out and $work/err. Arguments go to env
# first (-u NAME, NAME=value). Sets app_pid.
start_reader() {
    [ -d "$work/run" ] || mkdir -m 700 "$work/run"
    env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY "$@" XDG_RUNTIME_DIR="$work/run" \
        ORVENDAL_SETTINGS="$work/settings.reg" "$READER" >"$work/out" 2>"$work/err" &
    app_pid=$!
}

# Waits for the program's first visible window and sets wid to it.
wait_app_window() {
    wid=$(timeout "$STEP_TIMEOUT" xdotool search --sync --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1) || true
    [ -n "$wid" ] || fail "no window appeared within ${STEP_TIMEOUT}s"
}

# Ends the program with SIGTERM, or with the keys given (end_app ctrl+q, the reader's own Exit); fails
# unless it ends within STEP_TIMEOUT seconds with status 0.
end_app() {
    local rc=0 tries=$((STEP_TIMEOUT * 20)) how="SIGTERM"
    if [ $# -gt 0 ]; then
        how="$*"
        xdotool key "$@"
    else
        kill -TERM "$app_pid"
    fi
    while alive "$app_pid"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "the program did not end within ${STEP_TIMEOUT}s of $how"
        sleep 0.05
    done
    wait "$app_pid" || rc=$?
    app_pid=""
    [ "$rc" -eq 0 ] || fail "exit code $rc after $how (expected 0)"
}

focus_app_window() {
    timeout "$STEP_TIMEOUT" xdotool windowfocus --sync "$wid" || fail "could not focus the window"
}
