#!/usr/bin/env bash
# The browser's step time with the real player, beside qimgv's on the same pictures in
# the same run.
#
#   bench/browser_step.sh [BUILD_DIR]      (default: build)
#
# Six 24-megapixel JPEGs (6000 x 4000, made from a bundled camera photo, each with a
# patch of its own colour in the middle) on a 1280 x 1024 Xvfb screen with openbox and a
# session bus. bench/step_probe presses Right through XTEST after 1.5 s on each picture
# and polls the middle pixel every millisecond until the next picture shows:
#   1. our browser: the median step (target <= 60 ms), then a jump without preload
#      (the browser opened anew, End: the last picture was never decoded ahead;
#      target <= 300 ms);
#   2. qimgv (installed here when missing): its median step, and the ratio.
# Not a test: it prints figures and returns 0 even when a figure misses its target.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${1:-build}" && pwd)
PACK=$BUILD/src/tools/quorvex-pack
PLAYER=$BUILD/src/tools/quorvex
CACHE=${QV_BENCH_CACHE:-$BUILD/bench-step}
for tool in Xvfb openbox xdotool xprop dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (bash scripts/setup)"; exit 1; }
done
[ -x "$PACK" ] && [ -x "$PLAYER" ] || { echo "build quorvex and quorvex-pack first"; exit 1; }
cmake --build "$BUILD" --target step_probe >/dev/null
PROBE=$BUILD/bench/step_probe
if ! command -v qimgv >/dev/null; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends qimgv \
    >/dev/null 2>&1 || echo "qimgv could not be installed: its figure is left out"
fi

W=$(mktemp -d)
PIDS=()
cleanup() {
  local i
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[i]}" 2>/dev/null || true; done
  rm -rf "$W"
}
trap cleanup EXIT
mkdir -p "$W/xdg" "$W/home" "$W/tmp"
chmod 700 "$W/xdg"
export XDG_RUNTIME_DIR=$W/xdg HOME=$W/home TMPDIR=$W/tmp LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# ---- the pictures: the 22 MP photo at 6000 x 4000, a coloured patch in the middle of
# each, saved at quality 90 (about 5 MB each, like a camera's)
COLOURS=(d01010 10c010 1010d0 d0d010 d010d0 10d0d0)
SRC=tests/data/pictures/canon_eos_5d_mark_iii_22mp.jpg
PICS=$CACHE/pictures
if [ "$(ls "$PICS" 2>/dev/null | wc -l)" -ne ${#COLOURS[@]} ]; then
  echo "making ${#COLOURS[@]} pictures of 6000 x 4000 in $PICS ..."
  rm -rf "$PICS"
  mkdir -p "$PICS"
  vips resize "$SRC" "$W/base.v" 1.0417 --vscale 1.0417
  vips crop "$W/base.v" "$W/crop.v" 0 0 6000 4000
  for i in "${!COLOURS[@]}"; do
    c=${COLOURS[i]}
    vips black "$W/patch.v" 1600 1200 --bands 3
    vips linear "$W/patch.v" "$W/ink.v" "1 1 1" "$((16#${c:0:2})) $((16#${c:2:2})) $((16#${c:4:2}))" --uchar
    vips insert "$W/crop.v" "$W/ink.v" "$W/pic.v" 2200 1400
    vips jpegsave "$W/pic.v" "$PICS/p$((i + 1)).jpg" --Q 90 --strip
  done
fi
if [ ! -s "$CACHE/show" ] || [ "$PLAYER" -nt "$CACHE/show" ]; then
  "$PACK" build --out "$CACHE/show" --player "$PLAYER" --set 'SS_Caption=Step bench' \
    "$PICS" >/dev/null
fi
echo "show: ${#COLOURS[@]} pictures of 6000 x 4000, $(du -h "$CACHE/show" | cut -f1)"
LIST=$(IFS=,; echo "${COLOURS[*]}")
LAST=${COLOURS[${#COLOURS[@]} - 1]}

# ---- a display of our own
fdfile=$W/display
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" 2>/dev/null &
PIDS+=($!)
until [ -s "$fdfile" ]; do sleep 0.05; done
export DISPLAY=":$(head -n1 "$fdfile")"
openbox --sm-disable >/dev/null 2>&1 &
PIDS+=($!)
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do sleep 0.05; done
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null)
export DBUS_SESSION_BUS_ADDRESS=$(echo "$bus" | head -n1)
PIDS+=("$(echo "$bus" | sed -n 2p)")

# ---- ours: start page, Browse, then the steps
"$CACHE/show" >/dev/null 2>&1 &
P=$!
PIDS+=($P)
until wid=$(xdotool search --onlyvisible --pid "$P" --name '^Step bench$' 2>/dev/null); do sleep 0.05; done
sleep 1
xdotool mousemove --window "$wid" 143 209 click 1 # 浏览 (Browse)
"$PROBE" --first --pixel 640 512 --colours "$LIST" >/dev/null
xdotool mousemove 640 900 # the pointer away from the strip and the panel
sleep 2                   # the thumbnails decode once the first picture is on screen
"$PROBE" --pixel 640 512 --colours "$LIST" --dwell 1500 >"$W/ours"
ours=$(awk '/median/ {print $2}' "$W/ours")
# A jump without preload: the browser opened anew (closing it empties the picture cache),
# then End from the first picture to the last, which was never decoded ahead.
xdotool key --clearmodifiers Escape
sleep 1
wid=$(xdotool search --onlyvisible --pid "$P" --name '^Step bench$' | tail -n1)
xdotool mousemove --window "$wid" 143 209 click 1
"$PROBE" --first --pixel 640 512 --colours "$LIST" >/dev/null
xdotool mousemove 640 900
sleep 2
"$PROBE" --pixel 640 512 --colours "${COLOURS[0]},$LAST" --key End --dwell 1500 >"$W/jump"
jump=$(awk '/median/ {print $2}' "$W/jump")
kill "$P" 2>/dev/null || true
wait "$P" 2>/dev/null || true

# ---- qimgv on the same files, full screen
theirs=""
if command -v qimgv >/dev/null; then
  qimgv "$PICS/p1.jpg" >/dev/null 2>&1 &
  Q=$!
  PIDS+=($Q)
  for _ in $(seq 100); do
    qwid=$(xdotool search --onlyvisible --pid "$Q" 2>/dev/null | tail -n1) && break
    sleep 0.1
  done
  if [ -n "${qwid:-}" ]; then
    xdotool windowactivate --sync "$qwid" 2>/dev/null || true
    xdotool key --clearmodifiers f # full screen
    sleep 1
    if "$PROBE" --first --pixel 640 512 --colours "$LIST" >/dev/null; then
      sleep 2
      "$PROBE" --pixel 640 512 --colours "$LIST" --dwell 1500 >"$W/theirs" || true
      theirs=$(awk '/median/ {print $2}' "$W/theirs")
    fi
  fi
  kill "$Q" 2>/dev/null || true
fi

echo
echo "steps, ours:   $(awk '/^step/ {printf "%s ", $3}' "$W/ours")ms"
[ -n "$theirs" ] && echo "steps, qimgv:  $(awk '/^step/ {printf "%s ", $3}' "$W/theirs")ms"
printf '%-48s %10s   %s\n' "figure" "measured" "target"
printf '%-48s %7s ms   <= 60 ms\n' "browser step to the next 24 MP picture (median)" "${ours:--}"
if [ -n "$theirs" ]; then
  printf '%-48s %7s ms   (ours / qimgv: %s)\n' "qimgv step, same pictures and screen (median)" \
    "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN {printf "%.2fx", a / b}')"
else
  printf '%-48s %10s\n' "qimgv step" "not measured"
fi
printf '%-48s %7s ms   <= 300 ms\n' "jump without preload (End), first picture shown" "${jump:--}"
