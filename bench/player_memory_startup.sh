#!/usr/bin/env bash
# Memory and start-up figures of the real player, printed beside their targets.
#
#   bench/player_memory_startup.sh [BUILD_DIR]      (default: build)
#
# Generates a show of 1000 pictures of mixed sizes up to 24 megapixels (scaled from a
# bundled camera photo with vips; a few minutes the first time, kept in
# $QV_BENCH_CACHE, default BUILD_DIR/bench-show), then under a private Xvfb + openbox
# with a session bus:
#   1. start-up time to the start page: from process start until its window is mapped
#      and the middle of its preview shows the first picture (bench/startup_probe, an
#      Xlib poll every 2 ms; median of QV_BENCH_RUNS runs, default 5);
#   2. start-up time to the first picture of a show without start page (the same
#      pictures): until the middle of the screen shows that picture;
#   3. peak resident memory (VmHWM) of the player while the show plays for a minute
#      (QV_BENCH_PLAY seconds) with decode-ahead, and then the browser is opened.
# Not a test: it prints figures and returns 0 even when a figure misses its target.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${1:-build}" && pwd)
PACK=$BUILD/src/tools/quorvex-pack
PLAYER=$BUILD/src/tools/quorvex
COUNT=${QV_BENCH_COUNT:-1000}
PLAY=${QV_BENCH_PLAY:-60}
CACHE=${QV_BENCH_CACHE:-$BUILD/bench-show}
for tool in Xvfb openbox xdotool vips /usr/bin/import dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "missing: $tool"; exit 1; }
done
[ -x "$PACK" ] && [ -x "$PLAYER" ] || { echo "build quorvex and quorvex-pack first"; exit 1; }

source bench/lib.sh
bench_begin

# ---- the pictures: a handful of sizes scaled from the 22 MP photo, each encoded at
# five qualities.
SRC=tests/data/pictures/canon_eos_5d_mark_iii_22mp.jpg # 5760 x 3840
PICS=$CACHE/pictures
if [ "$(ls "$PICS" 2>/dev/null | wc -l)" -lt "$COUNT" ]; then
  echo "generating $COUNT pictures in $PICS ..."
  rm -rf "$PICS"
  mkdir -p "$PICS"
  # Widths for 0.3, 2, 5, 8, 12, 16 and 24 MP at 3:2, and how often each comes.
  WIDTHS=(670 1730 2740 3460 4240 4900 6000)
  WEIGHTS=(25 30 20 10 8 4 3)
  bases=()
  for wd in "${WIDTHS[@]}"; do
    vips resize "$SRC" "$W/base_$wd.v" "$(echo "scale=6; $wd / 5760" | bc)"
    bases+=("$W/base_$wd.v")
  done
  # Five encodings per size; the files beyond them are copies with their number
  # appended after the end of the picture (decoders stop at its end marker), so every
  # file differs and generating stays quick.
  for k in "${!WIDTHS[@]}"; do
    for q in 0 1 2 3 4; do
      vips jpegsave "${bases[k]}" "$W/enc_${k}_$q.jpg" --Q $((62 + 6 * q)) --strip
    done
  done
  i=0
  while ((i < COUNT)); do
    for k in "${!WIDTHS[@]}"; do
      for ((j = 0; j < WEIGHTS[k] && i < COUNT; j++)); do
        f="$PICS/$(printf 'p%04d' "$i").jpg"
        cp "$W/enc_${k}_$((i % 5)).jpg" "$f"
        printf 'quorvex bench %d' "$i" >>"$f"
        i=$((i + 1))
      done
    done
  done
fi
if [ ! -s "$CACHE/show" ] || [ ! -s "$CACHE/direct" ] || [ "$PLAYER" -nt "$CACHE/show" ]; then
  echo "building the shows ..."
  "$PACK" build --out "$CACHE/show" --player "$PLAYER" --set SS_DelayTime=2 \
    --set SS_UseEffects=true --set 'SS_Caption=Memory bench' "$PICS" >/dev/null
  "$PACK" build --out "$CACHE/direct" --player "$PLAYER" --set SS_StartupPage=false \
    --set SS_DelayTime=2 --set SS_UseEffects=false "$PICS" >/dev/null
fi
echo "show: $(ls "$PICS" | wc -l) pictures, $(du -h "$CACHE/show" | cut -f1)"

# ---- a display of our own, with a session bus as a desktop has one (without it every
# start spends time autolaunching a bus for the X display)
bench_display 1920x1080

pixel() { /usr/bin/import -window "${3:-root}" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -n1 | grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#'; }
hwm_kb() { awk '/VmHWM/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
PROBE=$BUILD/bench/startup_probe
# The benchmarks build only when asked: switch them on in this build folder.
# The build's own source folder: a build of another checkout is measured as it is.
cmake -S "$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$BUILD/CMakeCache.txt")" -B "$BUILD" \
  -DQV_BENCH=ON >/dev/null
cmake --build "$BUILD" --target startup_probe >/dev/null

# ---- start-up times, measured by startup_probe (Xlib, polling every 2 ms from the
# moment it starts the player). The colour to wait for is read from a first, untimed
# run, which also brings the show into the page cache.
# 1. To the start page: its window mapped, and the middle of its preview (at 6,9 +
# 293 x 180 inside the window) showing the first picture's thumbnail.
"$CACHE/show" >/dev/null 2>&1 &
P=$!
PIDS+=($P)
until wid=$(xdotool search --onlyvisible --pid "$P" --name '^Memory bench$' 2>/dev/null); do sleep 0.05; done
sleep 1.5
page_colour=$(pixel 150 99 "$wid")
kill "$P"
wait "$P" 2>/dev/null || true
runs=${QV_BENCH_RUNS:-5}
for ((r = 0; r < runs; r++)); do
  "$PROBE" --title 'Memory bench' --pixel 150 99 --is "$page_colour" -- "$CACHE/show" 2>/dev/null >"$W/probe"
  awk '/mapped_ms/ {print $2}' "$W/probe" >>"$W/mapped"
  awk '/painted_ms/ {print $2}' "$W/probe" >>"$W/page"
  sleep 0.3
done
t_mapped=$(median <"$W/mapped")
t_page=$(median <"$W/page")

# 2. To the first picture of a show without start page: the middle of the screen
# showing the first picture.
"$CACHE/direct" >/dev/null 2>&1 &
P=$!
PIDS+=($P)
sleep 3
first_colour=$(pixel 960 540)
kill "$P"
wait "$P" 2>/dev/null || true
for ((r = 0; r < runs; r++)); do
  "$PROBE" --pixel 960 540 --is "$first_colour" -- "$CACHE/direct" 2>/dev/null >"$W/probe"
  awk '/painted_ms/ {print $2}' "$W/probe" >>"$W/first"
  sleep 0.3
done
t_first=$(median <"$W/first")

# 3. Peak memory: the show plays for a minute, then the browser.
"$CACHE/show" >/dev/null 2>&1 &
P=$!
PIDS+=($P)
until wid=$(xdotool search --onlyvisible --pid "$P" --name '^Memory bench$' 2>/dev/null); do sleep 0.05; done
sleep 1
# 3. Play for a minute, then the browser.
xdotool mousemove --window "$wid" 50 209 click 1
sleep "$PLAY"
xdotool key --clearmodifiers Escape
sleep 1
wid=$(xdotool search --onlyvisible --pid "$P" --name '^Memory bench$' | tail -n1)
xdotool mousemove --window "$wid" 143 209 click 1
sleep 5
xdotool key --clearmodifiers End
sleep 3
peak=$(hwm_kb "$P")
xdotool key --clearmodifiers Escape
sleep 1
kill "$P" 2>/dev/null || true
wait "$P" 2>/dev/null || true

verdict() { if (($1 < 0)); then echo "NOT SEEN"; elif (($1 <= $2)); then echo "ok"; else echo "OVER"; fi; }
echo
printf '%-52s %8s   %s\n' "figure" "measured" "target"
printf '%-52s %6d ms   %s\n' "start to start page window mapped" "$t_mapped" "-"
printf '%-52s %6d ms   <= 300 ms  %s\n' "start to start page painted (preview drawn)" "$t_page" "$(verdict "$t_page" 300)"
printf '%-52s %6d ms   <= 500 ms  %s\n' "start to first slideshow picture painted" "$t_first" "$(verdict "$t_first" 500)"
printf '%-52s %6d MB   <= 200 MB  %s\n' "peak resident memory (VmHWM), ${PLAY}s play + browser" "$((peak / 1024))" "$(verdict $((peak / 1024)) 200)"
echo "(start-up times: median of $runs runs, polled every 2 ms; -1 means not seen within 20 s)"
