#!/usr/bin/env bash
# The maker's Preview: from F5 to the first picture of the slideshow on the screen, for a
# project of 20 camera photos (22 megapixels each), under Xvfb. The maker builds the
# preview show and plays it; it prints the time itself (QV_MAKER_PREVIEW_BENCH) and quits.
# Prints the median of three runs beside the target (3 s).
#   bash bench/maker_preview.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$(cd "${1:-build}" && pwd)
MAKER=$BUILD/src/tools/quorvex-maker
[ -x "$MAKER" ] || { echo "build quorvex-maker first (cmake --build $BUILD --target quorvex-maker)"; exit 1; }
source bench/lib.sh
bench_begin
bench_display 1920x1080
mkdir "$W/photos"
for i in $(seq -w 1 20); do
  cp "$ROOT/tests/data/pictures/canon_eos_5d_mark_iii_22mp.jpg" "$W/photos/photo$i.jpg"
done
{
  printf '{"pictures": ['
  sep=
  for f in "$W"/photos/*.jpg; do printf '%s"photos/%s"' "$sep" "$(basename "$f")"; sep=,; done
  printf ']}\n'
} > "$W/preview.qvproj"

times=()
for run in 1 2 3; do
  out=$(QV_MAKER_PREVIEW_BENCH=1 timeout 60 "$MAKER" "$W/preview.qvproj" 2>/dev/null || true)
  ms=$(echo "$out" | sed -n 's/^preview first picture: \([0-9]*\) ms$/\1/p')
  [ -n "$ms" ] || { echo "run $run: no first picture ($out)"; exit 1; }
  built=$(echo "$out" | sed -n 's/^preview show built: \([0-9]*\) ms$/\1/p')
  echo "run $run: $ms ms (the preview show built after $built ms)"
  times+=("$ms")
done
med=$(printf '%s\n' "${times[@]}" | median)
awk -v m="$med" 'BEGIN {
  printf "maker preview, F5 to the first picture, 20 x 22 MP photos: %d ms (median of 3)\n", m
  printf "ratio to the target of 3000 ms: %.2f (target <= 1)\n", m / 3000
}'
