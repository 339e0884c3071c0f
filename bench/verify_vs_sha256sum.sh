#!/usr/bin/env bash
# verify of a large show (1 GB of stored tracks by default) against sha256sum of the same
# file: both read every byte and hash it. Prints MB/s of each and the ratio (target:
# verify close to sha256sum, i.e. at the disk's or the hash's speed).
#   bash bench/verify_vs_sha256sum.sh [BUILD_DIR]      (QV_BENCH_MB=1024 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
PACK=$BUILD/src/tools/quorvex-pack
MB=${QV_BENCH_MB:-1024}
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
mkdir "$W/in"
# 64 MB tracks of random bytes: the builder stores music as it is, without decoding.
n=$(((MB + 63) / 64))
for i in $(seq -w 1 "$n"); do head -c $((64 << 20)) /dev/urandom > "$W/in/track$i.mp3"; done
head -c 100000 /dev/urandom > "$W/player"
"$PACK" build --out "$W/show" --player "$W/player" "$W/in" >/dev/null
size=$(stat -c %s "$W/show")

now() { date +%s.%N; }
# Warm the page cache once so both runs read the same way.
cat "$W/show" > /dev/null
t0=$(now)
"$PACK" verify "$W/show" > /dev/null
t1=$(now)
sha256sum "$W/show" > /dev/null
t2=$(now)
awk -v s="$size" -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN {
  mb = s / 1048576; v = b - a; h = c - b;
  printf "show: %.0f MB\n", mb;
  printf "verify:    %8.1f MB/s (%.2f s)\n", mb / v, v;
  printf "sha256sum: %8.1f MB/s (%.2f s)\n", mb / h, h;
  printf "ratio verify/sha256sum time: %.2f\n", v / h }'
