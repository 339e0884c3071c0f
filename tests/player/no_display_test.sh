#!/usr/bin/env bash
# Without a display the player says so in words and ends with a failure status, instead
# of Qt's abort: no X display and no Wayland compositor, or a Wayland display named
# whose compositor is not there; the same through a portable show's launcher.
#   no_display_test.sh PLAYER [PORTABLE_HEAD PACK]
set -uo pipefail
player=$1 head=${2:-} pack=${3:-}
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
check() { # check NAME COMMAND...
  local name=$1 out st
  shift
  out=$("$@" 2>&1 </dev/null)
  st=$?
  [ $st -ne 0 ] && [ $st -lt 128 ] || { echo "FAIL $name: status $st"; exit 1; }
  grep -q "no display" <<<"$out" || { echo "FAIL $name: $out"; exit 1; }
  echo "ok: $name ($st): $out"
}
check "player" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$player"
check "player, xcb asked for" env -u DISPLAY QT_QPA_PLATFORM=xcb "$player"
check "player, no compositor behind WAYLAND_DISPLAY" env -u DISPLAY -u QT_QPA_PLATFORM \
  XDG_RUNTIME_DIR="$W" WAYLAND_DISPLAY=wayland-0 "$player"
if [ -n "$head" ]; then
  "$pack" build --out "$W/show" --runtime "$head" "$(dirname "$0")/../data/pictures/canon_ixus_v3.jpg" >/dev/null
  check "portable show" env -u DISPLAY WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=wayland \
    HOME="$W/home" XDG_CACHE_HOME= "$W/show"
fi
