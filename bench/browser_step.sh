#!/usr/bin/env bash
# The browser's step time with the real player, beside qimgv's on the same pictures in
# the same run.
#
#   bench/browser_step.sh [BUILD_DIR]      (default: build)
#
# Three shows of six 24-megapixel JPEGs each (made from a bundled camera photo, each
# picture with a patch of its own colour in the middle), on a 1280 x 1024 Xvfb screen with
# openbox and a session bus:
#   landscape  stored 6000 x 4000;
#   portrait   stored 4000 x 6000 (the landscape files turned by jpegtran, lossless);
#   exif6      the landscape files with EXIF orientation 6 (exiftool): upright 4000 x 6000.
# bench/step_probe presses Right through XTEST after 1.5 s on each picture and polls the
# middle pixel every millisecond until the next picture shows. For each kind: our
# browser's median step (target <= 60 ms) and qimgv's on the same files (installed here
# when missing), then the ratios: ours / qimgv, and each portrait kind / landscape (target
# <= 1: a portrait picture is no slower). Last, a jump without preload on the landscape
# show (the browser opened anew, End: the last picture was never decoded ahead; target
# <= 300 ms; what shows first there may be the picture's thumbnail, enlarged).
# Not a test: it prints figures and returns 0 even when a figure misses its target.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${1:-build}" && pwd)
PACK=$BUILD/src/tools/quorvex-pack
PLAYER=$BUILD/src/tools/quorvex
CACHE=${QV_BENCH_CACHE:-$BUILD/bench-step}
for tool in Xvfb openbox xdotool xprop dbus-daemon vips jpegtran exiftool; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (bash scripts/setup)"; exit 1; }
done
[ -x "$PACK" ] && [ -x "$PLAYER" ] || { echo "build quorvex and quorvex-pack first"; exit 1; }
# The benchmarks build only when asked: switch them on in this build folder.
cmake -S . -B "$BUILD" -DQV_BENCH=ON >/dev/null
cmake --build "$BUILD" --target step_probe >/dev/null
PROBE=$BUILD/bench/step_probe
if ! command -v qimgv >/dev/null; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends qimgv \
    >/dev/null 2>&1 || echo "qimgv could not be installed: its figure is left out"
fi

source bench/lib.sh
bench_begin

# ---- the pictures: the 22 MP photo at 6000 x 4000, a coloured patch in the middle of
# each, saved at quality 90 (about 5 MB each, like a camera's); then the two portrait kinds
# made from those files
COLOURS=(d01010 10c010 1010d0 d0d010 d010d0 10d0d0)
KINDS=(landscape portrait exif6)
SRC=tests/data/pictures/canon_eos_5d_mark_iii_22mp.jpg
PICS=$CACHE/pictures
if [ "$(ls "$PICS"/*/*.jpg 2>/dev/null | wc -l)" -ne $((${#COLOURS[@]} * ${#KINDS[@]})) ]; then
  echo "making ${#COLOURS[@]} pictures of each kind in $PICS ..."
  rm -rf "$PICS"
  mkdir -p "$PICS/landscape" "$PICS/portrait" "$PICS/exif6"
  vips resize "$SRC" "$W/base.v" 1.0417 --vscale 1.0417
  vips crop "$W/base.v" "$W/crop.v" 0 0 6000 4000
  for i in "${!COLOURS[@]}"; do
    c=${COLOURS[i]}
    f=p$((i + 1)).jpg
    vips black "$W/patch.v" 1600 1200 --bands 3
    vips linear "$W/patch.v" "$W/ink.v" "1 1 1" "$((16#${c:0:2})) $((16#${c:2:2})) $((16#${c:4:2}))" --uchar
    vips insert "$W/crop.v" "$W/ink.v" "$W/pic.v" 2200 1400
    vips jpegsave "$W/pic.v" "$PICS/landscape/$f" --Q 90 --strip
    # 6000 and 4000 are whole numbers of blocks: the quarter turn is exact.
    jpegtran -perfect -rotate 90 -copy none -outfile "$PICS/portrait/$f" "$PICS/landscape/$f"
    exiftool -q -n -Orientation=6 -o "$PICS/exif6/$f" "$PICS/landscape/$f"
  done
fi
LIST=$(IFS=,; echo "${COLOURS[*]}")
LAST=${COLOURS[${#COLOURS[@]} - 1]}
for kind in "${KINDS[@]}"; do
  if [ ! -s "$CACHE/show-$kind" ] || [ "$PLAYER" -nt "$CACHE/show-$kind" ]; then
    "$PACK" build --out "$CACHE/show-$kind" --player "$PLAYER" --set 'SS_Caption=Step bench' \
      "$PICS/$kind" >/dev/null
  fi
  echo "show $kind: ${#COLOURS[@]} pictures, $(du -h "$CACHE/show-$kind" | cut -f1)"
done

# ---- a display of our own
bench_display 1280x1024

# Starts the show, opens the browser on its first picture; P is the player's process.
open_browser() {
  "$1" >/dev/null 2>&1 &
  P=$!
  PIDS+=($P)
  until wid=$(xdotool search --onlyvisible --pid "$P" --name '^Step bench$' 2>/dev/null); do
    sleep 0.05
  done
  sleep 1
  xdotool mousemove --window "$wid" 143 209 click 1 # 浏览 (Browse)
  "$PROBE" --first --pixel 640 512 --colours "$LIST" >/dev/null
  xdotool mousemove 640 900 # the pointer away from the strip and the panel
  sleep 2                   # the thumbnails decode once the first picture is on screen
}

close_player() {
  kill "$P" 2>/dev/null || true
  wait "$P" 2>/dev/null || true
}

# Our steps through one show into $W/ours-KIND.
ours_steps() {
  open_browser "$CACHE/show-$1"
  "$PROBE" --pixel 640 512 --colours "$LIST" --dwell 1500 >"$W/ours-$1" || true
  close_player
}

# qimgv's steps through the same files, full screen, into $W/theirs-KIND.
qimgv_steps() {
  local Q qwid=""
  qimgv "$PICS/$1/p1.jpg" >/dev/null 2>&1 &
  Q=$!
  PIDS+=($Q)
  for _ in $(seq 100); do
    qwid=$(xdotool search --onlyvisible --pid "$Q" 2>/dev/null | tail -n1) && break
    sleep 0.1
  done
  if [ -n "$qwid" ]; then
    xdotool windowactivate --sync "$qwid" 2>/dev/null || true
    xdotool key --clearmodifiers f # full screen
    sleep 1
    if "$PROBE" --first --pixel 640 512 --colours "$LIST" >/dev/null; then
      sleep 2
      "$PROBE" --pixel 640 512 --colours "$LIST" --dwell 1500 >"$W/theirs-$1" || true
    fi
  fi
  kill "$Q" 2>/dev/null || true
  wait "$Q" 2>/dev/null || true
}

median_of() { awk '/median/ {print $2}' "$1" 2>/dev/null; }
ratio() { [ -n "$1" ] && [ -n "$2" ] && awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2fx", a / b}'; }

declare -A OURS THEIRS
for kind in "${KINDS[@]}"; do
  ours_steps "$kind"
  OURS[$kind]=$(median_of "$W/ours-$kind")
  if command -v qimgv >/dev/null; then
    qimgv_steps "$kind"
    THEIRS[$kind]=$(median_of "$W/theirs-$kind")
  fi
done

# A jump without preload: the browser opened anew, then End from the first picture to the
# last, which was never decoded ahead.
open_browser "$CACHE/show-landscape"
"$PROBE" --pixel 640 512 --colours "${COLOURS[0]},$LAST" --key End --dwell 1500 >"$W/jump" || true
jump=$(median_of "$W/jump")
close_player

echo
for kind in "${KINDS[@]}"; do
  printf 'steps, ours,  %-10s %sms\n' "$kind:" "$(awk '/^step/ {printf "%s ", $3}' "$W/ours-$kind")"
  [ -s "$W/theirs-$kind" ] &&
    printf 'steps, qimgv, %-10s %sms\n' "$kind:" "$(awk '/^step/ {printf "%s ", $3}' "$W/theirs-$kind")"
done
echo
printf '%-30s %9s %9s %14s %18s\n' "median step (ms)" "ours" "qimgv" "ours / qimgv" "kind / landscape"
for kind in "${KINDS[@]}"; do
  o=${OURS[$kind]:-}
  t=${THEIRS[$kind]:-}
  printf '%-30s %9s %9s %14s %18s\n' "$kind" "${o:--}" "${t:--}" "$(ratio "$o" "$t" || echo -)" \
    "$(ratio "$o" "${OURS[landscape]:-}" || echo -)"
done
echo "targets: our median step <= 60 ms for every kind; portrait kinds / landscape <= 1.00x"
printf '%-48s %7s ms   <= 300 ms\n' "jump without preload (End), first picture shown" "${jump:--}"
