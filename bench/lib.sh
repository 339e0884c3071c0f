# Shared by the benchmark scripts that run real windows: a private work folder and
# environment, and a display of their own (Xvfb, openbox and a session bus, as a desktop
# has one; without a bus every start spends time autolaunching one).
#
#   source bench/lib.sh
#   bench_begin                 # W (work folder), PIDS (ended at exit), private HOME etc.
#   bench_display 1280x1024     # DISPLAY and DBUS_SESSION_BUS_ADDRESS set

bench_cleanup() {
  local i
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[i]}" 2>/dev/null || true; done
  rm -rf "$W"
}

bench_begin() {
  W=$(mktemp -d)
  PIDS=()
  trap bench_cleanup EXIT
  mkdir -p "$W/xdg" "$W/home" "$W/tmp"
  chmod 700 "$W/xdg"
  export XDG_RUNTIME_DIR=$W/xdg HOME=$W/home TMPDIR=$W/tmp LC_ALL=C.UTF-8
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY XDG_CACHE_HOME
}

bench_display() {
  local fdfile=$W/display bus
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$fdfile" 2>/dev/null &
  PIDS+=($!)
  until [ -s "$fdfile" ]; do sleep 0.05; done
  export DISPLAY=":$(head -n1 "$fdfile")"
  openbox --sm-disable >/dev/null 2>&1 &
  PIDS+=($!)
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do sleep 0.05; done
  bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null)
  export DBUS_SESSION_BUS_ADDRESS=$(echo "$bus" | head -n1)
  PIDS+=("$(echo "$bus" | sed -n 2p)")
}

# The median of the numbers on standard input.
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
