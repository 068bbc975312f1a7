# Sourced by the window benchmarks: starts a private X server (Xvfb -noreset) on a free display
# with openbox as window manager and a session bus, exports DISPLAY and the bus's address, and
# ends them when the sourcing script exits.
# The real X11 platform plugin is used, not offscreen.

display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
desktop_pids=()
desktop_cleanup() {
    for ((i = ${#desktop_pids[@]} - 1; i >= 0; i--)); do
        kill "${desktop_pids[$i]}" 2>/dev/null || true
        wait "${desktop_pids[$i]}" 2>/dev/null || true
    done
}
trap desktop_cleanup EXIT
Xvfb ":$display" -noreset -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
desktop_pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
openbox >/dev/null 2>&1 &
desktop_pids+=($!)
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done
sleep 0.5 # the window manager's own start-up windows are mapped by now
# A session bus, as every desktop session has one. Without it each Qt program, while it starts,
# forks to launch one (and fails): the fork and the copy-on-write faults it leaves behind land on
# the programs' start-up at random and are nothing a user's start meets.
bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 2>/dev/null)
export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
desktop_pids+=("${bus##*$'\n'}")
unset QT_QPA_PLATFORM
