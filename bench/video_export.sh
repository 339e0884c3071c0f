#!/usr/bin/env bash
# The video export's speed and memory, beside an ffmpeg filter graph doing the same job
# in the same run.
#
#   bench/video_export.sh [BUILD_DIR] [--long] [--motion]      (default: build)
#
# The job: twelve 24-megapixel JPEGs (six landscape 6000 x 4000, six portrait 4000 x 6000,
# each with a patch of its own colour), 4 s per slide with the shortest transition (a
# cross-fade of 1.5 s), one music track (the bundled 1903 recording), made into a
# 1080p30 H.264 MP4 (CRF 20, superfast with macroblock trees over 5 frames of lookahead,
# a key frame every 4 s, two encoder threads, AAC 192 kb/s, index first). The ffmpeg
# graph decodes and fits every picture into 1920 x 1080 on black once, holds it (tpad),
# fades the first in from black and cross-fades (xfade) into the next on the same
# timeline with the same encoder settings, the music faded out
# over the last 3 s. For each: the time per second of video, its real-time factor and the peak resident
# memory; then the ratio ours / ffmpeg (target <= 0.5) and our H.264 real-time factor
# (target >= 3). Then the same show as 1080p WebM (target >= 1 x real time), and the time
# from Ctrl+C to exit (target <= 1 s). With --long, also the peak memory of a show of 500
# such pictures at 1 s each (target <= 400 MB; about two more minutes). With --motion,
# only the pan and zoom part: the same show built with --motion gentle made into the same
# 1080p30 H.264 video, its real-time factor (target >= 1.5) beside the still show's.
# Not a test: it prints figures and returns 0 even when a figure misses its target.
set -euo pipefail
cd "$(dirname "$0")/.."
LONG=false
MOTION=false
ARGS=()
for a in "$@"; do
  case $a in
    --long) LONG=true ;;
    --motion) MOTION=true ;;
    *) ARGS+=("$a") ;;
  esac
done
BUILD=$(cd "${ARGS[0]:-build}" && pwd)
PACK=$BUILD/src/tools/quorvex-pack
PLAYER=$BUILD/src/tools/quorvex
CACHE=${QV_BENCH_CACHE:-$BUILD/bench-video}
for tool in ffmpeg ffprobe vips jpegtran; do
  if ! command -v "$tool" >/dev/null; then
    SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
      ffmpeg libvips-tools libjpeg-turbo-progs time >/dev/null
    break
  fi
done
[ -x "$PACK" ] && [ -x "$PLAYER" ] || { echo "build quorvex and quorvex-pack first"; exit 1; }

source bench/lib.sh
bench_begin

# ---- twelve pictures (made once into the cache)
COLOURS=(d01010 10c010 1010d0 d0d010 d010d0 10d0d0 808080 f08000 0080f0 80f000 f00080 404040)
SRC=tests/data/pictures/canon_eos_5d_mark_iii_22mp.jpg
PICS=$CACHE/pictures
if [ "$(ls "$PICS"/*.jpg 2>/dev/null | wc -l)" -ne ${#COLOURS[@]} ]; then
  echo "making ${#COLOURS[@]} pictures of 24 MP in $PICS ..."
  rm -rf "$PICS"
  mkdir -p "$PICS"
  vips resize "$SRC" "$W/base.v" 1.0417 --vscale 1.0417
  vips crop "$W/base.v" "$W/crop.v" 0 0 6000 4000
  for i in "${!COLOURS[@]}"; do
    c=${COLOURS[i]}
    f=$(printf 'p%02d.jpg' $((i + 1)))
    vips black "$W/patch.v" 1600 1200 --bands 3
    vips linear "$W/patch.v" "$W/ink.v" "1 1 1" "$((16#${c:0:2})) $((16#${c:2:2})) $((16#${c:4:2}))" --uchar
    vips insert "$W/crop.v" "$W/ink.v" "$W/pic.v" 2200 1400
    if [ $((i % 2)) -eq 0 ]; then
      vips jpegsave "$W/pic.v" "$PICS/$f" --Q 90 --strip
    else
      vips jpegsave "$W/pic.v" "$W/land.jpg" --Q 90 --strip
      jpegtran -perfect -rotate 90 -copy none -outfile "$PICS/$f" "$W/land.jpg"
    fi
  done
fi
MUSIC=tests/data/audio/spring_of_love_1903_cbr96.mp3
# build_show FILE [ARGS...]: the show of the twelve pictures (made once into the cache).
build_show() {
  local show=$1
  shift
  if [ ! -s "$show" ] || [ "$PACK" -nt "$show" ]; then
    "$PACK" build --out "$show" --player "$PLAYER" --set SS_DelayTime=4 --set SS_UseEffects=true \
      --set SS_EffectList=1 --set SS_TransitionalTime=0 --set SS_UseText=false \
      --set SS_UseRepeat=false "$@" "$PICS" "$MUSIC" >/dev/null
  fi
}
SHOW=$CACHE/show
build_show "$SHOW"

# Runs a command; prints "SECONDS PEAK_KB".
measure() {
  /usr/bin/time -f '%e %M' -o "$W/time" "$@" >/dev/null 2>"$W/err" || { cat "$W/err"; return 1; }
  cat "$W/time"
}
duration() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1"; }
report() {  # NAME SECONDS PEAK_KB VIDEO_SECONDS
  awk -v n="$1" -v t="$2" -v m="$3" -v d="$4" 'BEGIN {
    printf "%-22s %6.1f s for %5.1f s of video: %.3f s per second, %.2f x real time, peak %4.0f MB\n",
      n, t, d, t / d, d / t, m / 1024 }'
}

if $MOTION; then
  echo "== pan and zoom: 1080p30 H.264, 12 pictures of 24 MP, 4 s each, cross-fades of 1.5 s"
  MOVING=$CACHE/show-motion
  build_show "$MOVING" --motion gentle
  read -r t_still m_still < <(measure "$PACK" video "$SHOW" --out "$W/still.mp4")
  d_still=$(duration "$W/still.mp4")
  report "still slides" "$t_still" "$m_still" "$d_still"
  read -r t_move m_move < <(measure "$PACK" video "$MOVING" --out "$W/moving.mp4")
  d_move=$(duration "$W/moving.mp4")
  report "with pan and zoom" "$t_move" "$m_move" "$d_move"
  awk -v a="$t_move" -v da="$d_move" -v b="$t_still" -v db="$d_still" 'BEGIN {
    printf "real-time factor with pan and zoom: %.2f x (target >= 1.5), still slides %.2f x\n", da / a, db / b
    printf "time per second of video, moving / still: %.2f\n", (a / da) / (b / db) }'
  exit 0
fi

echo "== 1080p30 H.264, 12 pictures of 24 MP, 4 s each, cross-fades of 1.5 s, one track"
read -r t_ours m_ours < <(measure "$PACK" video "$SHOW" --out "$W/ours.mp4")
d_ours=$(duration "$W/ours.mp4")
report "quorvex-pack video" "$t_ours" "$m_ours" "$d_ours"

# The ffmpeg graph on the same timeline: slide i starts at i * D, the cross-fade into
# it lasts X; every input is held for D + X.
D=$(awk -v d="$d_ours" -v n=${#COLOURS[@]} 'BEGIN { printf "%.3f", d / n }')
X=1.5
inputs=()
graph=""
i=0
for f in "$PICS"/*.jpg; do
  inputs+=(-i "$f")
  hold=$(awk -v d="$D" -v x="$X" 'BEGIN { print d + x }')
  # The show starts from a black screen: the first picture fades in as the player's does.
  intro=""
  [ $i -eq 0 ] && intro=",fade=t=in:st=0:d=$X"
  graph+="[$i:v]scale=1920:1080:force_original_aspect_ratio=decrease,pad=1920:1080:(ow-iw)/2:(oh-ih)/2,setsar=1,format=yuv420p,fps=30,tpad=stop_mode=clone:stop_duration=$hold$intro[s$i];"
  i=$((i + 1))
done
last=s0
for ((k = 1; k < i; k++)); do
  off=$(awk -v d="$D" -v k=$k 'BEGIN { print d * k }')
  graph+="[$last][s$k]xfade=transition=fade:duration=$X:offset=$off[x$k];"
  last=x$k
done
fade=$(awk -v d="$d_ours" 'BEGIN { print d - 3 }')
graph+="[$i:a]afade=t=out:st=$fade:d=3[a]"
read -r t_ff m_ff < <(measure ffmpeg -y -v error "${inputs[@]}" -i "$MUSIC" -filter_complex "$graph" \
  -map "[$last]" -map "[a]" -t "$d_ours" -r 30 -c:v libx264 -preset superfast -crf 20 -g 120 \
  -x264-params mbtree=1:rc-lookahead=5 -threads 2 -profile:v high -pix_fmt yuv420p -c:a aac -b:a 192k -ar 48000 -ac 2 -movflags +faststart \
  "$W/ffmpeg.mp4")
d_ff=$(duration "$W/ffmpeg.mp4")
report "ffmpeg filter graph" "$t_ff" "$m_ff" "$d_ff"
awk -v a="$t_ours" -v da="$d_ours" -v b="$t_ff" -v db="$d_ff" 'BEGIN {
  printf "ratio ours / ffmpeg (time per second of video): %.2f (target <= 0.5)\n", (a / da) / (b / db)
  printf "H.264 real-time factor: %.2f x (target >= 3)\n", da / a }'
awk -v m="$m_ours" 'BEGIN { printf "peak memory: %.0f MB (target <= 400)\n", m / 1024 }'
# The same job on both sides makes files of about the same size.
awk -v a="$(stat -c %s "$W/ours.mp4")" -v b="$(stat -c %s "$W/ffmpeg.mp4")" 'BEGIN {
  printf "file size: ours %.1f MB, ffmpeg %.1f MB\n", a / 1e6, b / 1e6 }'

echo "== the same show as 1080p WebM (VP9, Opus)"
read -r t_webm m_webm < <(measure "$PACK" video "$SHOW" --out "$W/ours.webm")
report "quorvex-pack video" "$t_webm" "$m_webm" "$(duration "$W/ours.webm")"
awk -v a="$t_webm" -v d="$(duration "$W/ours.webm")" 'BEGIN {
  printf "WebM real-time factor: %.2f x (target >= 1)\n", d / a }'

echo "== Ctrl+C in the middle of an export"
"$PACK" video "$SHOW" --out "$W/stopped.mp4" >/dev/null 2>&1 &
pid=$!
sleep 3
start=$(date +%s.%N)
kill -INT $pid
wait $pid || true
end=$(date +%s.%N)
left=$(ls -A "$W" | grep -c stopped || true)
awk -v a="$start" -v b="$end" -v l="$left" 'BEGIN {
  printf "Ctrl+C to exit: %.0f ms (target <= 1000), files left: %d\n", (b - a) * 1000, l }'

if $LONG; then
  echo "== 500 pictures of 24 MP, 1 s each: peak memory"
  LONGSHOW=$CACHE/show-500
  if [ ! -s "$LONGSHOW" ] || [ "$PACK" -nt "$LONGSHOW" ]; then
    mkdir -p "$W/many"
    for ((n = 0; n < 500; n++)); do
      ln -s "$(ls "$PICS"/*.jpg | sed -n "$((n % 12 + 1))p")" "$W/many/$(printf 'q%03d.jpg' $n)"
    done
    "$PACK" build --out "$LONGSHOW" --player "$PLAYER" --set SS_DelayTime=1 \
      --set SS_UseEffects=false --set SS_UseText=false --set SS_UseRepeat=false \
      "$W/many" "$MUSIC" >/dev/null
  fi
  read -r t_long m_long < <(measure "$PACK" video "$LONGSHOW" --out "$W/long.mp4")
  report "quorvex-pack video" "$t_long" "$m_long" "$(duration "$W/long.mp4")"
  awk -v m="$m_long" 'BEGIN { printf "peak memory with 500 pictures: %.0f MB (target <= 400)\n", m / 1024 }'
fi
