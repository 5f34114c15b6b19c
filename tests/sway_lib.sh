# shellcheck shell=bash
# Shared by the scripts that drive the reader under a private headless sway (sourced, not run), on top
# of tests/xvfb_lib.sh's work folder, fail(), wait_for(), alive() and write_settings(). sway and every
# client run as an unprivileged user (a system user made for the tests when we are root, else us),
# with the runtime folder $work/run; the compositor has no input devices until a client makes a
# virtual one (wtype), and no X server (xwayland disable).
# The sourcing script sets TEST_NAME and READER first.

# shellcheck source=tests/xvfb_lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/xvfb_lib.sh"

SWAY_USER=orvendal-test
sway_pid=""
sway_socket=""
WAYLAND_NAME=""

# The user everything runs as: when root, a system user without a home (made once).
if [ "$(id -u)" -eq 0 ]; then
    id "$SWAY_USER" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$SWAY_USER" ||
        fail "cannot make the user $SWAY_USER"
    run_uid=$(id -u "$SWAY_USER")
    run_gid=$(id -g "$SWAY_USER")
    chown "$run_uid:$run_gid" "$work"
else
    run_uid=$(id -u)
    run_gid=$(id -g)
fi
mkdir -m 700 "$work/run" "$work/home"
chown "$run_uid:$run_gid" "$work/run" "$work/home"

# Runs a command as that user in the session's environment (no DISPLAY; the sanitizers' options kept).
as_user() { (exec_as_user "$@"); }
# The same in place of the calling shell: `exec_as_user ... &` makes $! the command's own pid.
exec_as_user() {
    local cmd=(env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8
        ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} ${UBSAN_OPTIONS:+UBSAN_OPTIONS=$UBSAN_OPTIONS}
        ${WAYLAND_NAME:+WAYLAND_DISPLAY=$WAYLAND_NAME} ${sway_socket:+SWAYSOCK=$sway_socket} "$@")
    if [ "$(id -u)" -eq 0 ]; then
        exec setpriv --reuid "$run_uid" --regid "$run_gid" --clear-groups "${cmd[@]}"
    fi
    exec "${cmd[@]}"
}

# Starts sway headless with one output of 1280 x 720 at the given scale (default 1) and waits for its
# Wayland and IPC sockets.
start_sway() {
    local scale=${1:-1}
    printf '%s\n' 'xwayland disable' "output * scale $scale" 'focus_on_window_activation focus' \
        >"$work/sway.conf"
    chmod 644 "$work/sway.conf"
    exec_as_user WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 \
        sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
    sway_pid=$!
    xvfb_pids+=("$sway_pid")
    wait_for "sway to start" compgen -G "$work/run/sway-ipc.*.sock"
    sway_socket=$(compgen -G "$work/run/sway-ipc.*.sock" | head -n 1)
    wait_for "sway's Wayland socket" compgen -G "$work/run/wayland-[0-9]"
    WAYLAND_NAME=$(basename "$(compgen -G "$work/run/wayland-[0-9]" | head -n 1)")
}

# Starts the reader with the settings file $work/settings.reg (made readable for the user); output
# to $work/out and $work/err. Arguments go to env first. Sets app_pid.
start_wl_reader() {
    touch "$work/settings.reg"
    chown "$run_uid:$run_gid" "$work/settings.reg"
    exec_as_user "$@" ORVENDAL_SETTINGS="$work/settings.reg" "$READER" >"$work/out" 2>"$work/err" &
    app_pid=$!
}

# sway's tree of windows as JSON.
sway_tree() { as_user swaymsg -t get_tree -r; }
# The reader's windows: "type<TAB>name<TAB>width<TAB>height" a line, tiled ones first.
reader_windows() {
    sway_tree | jq -r '.. | objects | select(.app_id? == "org.orvendal.Orvendal")
        | [.type, .name, .rect.width, .rect.height] | @tsv'
}
reader_window_up() { reader_windows | grep -q '^con'; }
# The number of the reader's floating windows (its dialogs) titled $1.
dialogs_titled() { reader_windows | awk -F '\t' -v t="$1" '$1 == "floating_con" && $2 == t' | grep -c . || true; }

# Keys through a virtual keyboard (wtype's arguments), then a pause for the reader to draw. Each wtype
# makes a new keyboard, which the compositor announces before the keys; the keys wait a moment so
# that they go to the reader's wl_keyboard for it rather than ahead of it.
keys() {
    as_user wtype -s 300 "$@" || fail "wtype $*"
    sleep 0.4
    alive "$app_pid" || fail "the reader ended after the keys $*"
}

# A screenshot of the whole output into $1.
shot() {
    as_user grim "$work/home/shot.png" || fail "grim"
    cp "$work/home/shot.png" "$1"
}

# Ends the reader with Ctrl+Q; fails unless it ends within STEP_TIMEOUT seconds with status 0.
end_wl_reader() {
    local rc=0 tries=$((STEP_TIMEOUT * 20))
    as_user wtype -s 300 -M ctrl q -m ctrl
    while alive "$app_pid"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "the reader did not end within ${STEP_TIMEOUT}s of Ctrl+Q"
        sleep 0.05
    done
    wait "$app_pid" || rc=$?
    app_pid=""
    [ "$rc" -eq 0 ] || fail "exit code $rc after Ctrl+Q (expected 0)"
}
