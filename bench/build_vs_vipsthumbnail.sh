#!/usr/bin/env bash
# Building a show of 100 large photos, against vipsthumbnail making the same thumbnails.
# Prints the times, the ratio (target: our build within 1.5x of vipsthumbnail's time for
# the thumbnails alone, using both cores) and the share of the build spent copying bytes.
#   bash bench/build_vs_vipsthumbnail.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
PACK=$BUILD/src/tools/quorvex-pack
PHOTO=tests/data/pictures/canon_eos_5d_mark_iii_22mp.jpg
N=${QV_BENCH_PHOTOS:-100}
command -v vipsthumbnail >/dev/null || { echo "vipsthumbnail missing: bash scripts/setup"; exit 1; }
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
mkdir "$W/in" "$W/vips"
for i in $(seq -w 1 "$N"); do cp "$PHOTO" "$W/in/photo$i.jpg"; done
head -c 100000 /dev/urandom > "$W/player"

now() { date +%s.%N; }
sync
t0=$(now)
"$PACK" build --out "$W/show" --player "$W/player" "$W/in" >/dev/null
t1=$(now)
# vipsthumbnail with one process per core, as our build uses both cores.
ls "$W"/in/*.jpg | xargs -P "$(nproc)" -n 10 vipsthumbnail --size 160x120 -o "$W/vips/%s.jpg"
t2=$(now)
cat "$W"/in/*.jpg > "$W/copy"
sync
t3=$(now)

awk -v t0="$t0" -v t1="$t1" -v t2="$t2" -v t3="$t3" -v n="$N" 'BEGIN {
  b = t1 - t0; v = t2 - t1; c = t3 - t2
  printf "photos: %d x 22 MP\n", n
  printf "quorvex-pack build: %.2f s\n", b
  printf "vipsthumbnail:      %.2f s\n", v
  printf "ratio build/vipsthumbnail: %.2f (target <= 1.5)\n", b / v
  printf "copying the bytes alone: %.2f s (%.0f%% of the build)\n", c, 100 * c / b
}'
