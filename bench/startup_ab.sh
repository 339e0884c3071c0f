#!/usr/bin/env bash
# Start-up of two builds of the player side by side: bench/player_memory_startup.sh run
# in turns on build A and build B (rounds of A then B), so that whatever else the machine
# does weighs on both alike. Prints each round's start-page and first-picture times and
# the medians over the rounds, and the ratio B / A beside the target (B no slower).
#
#   bench/startup_ab.sh BUILD_A BUILD_B [ROUNDS]      (default 3 rounds)
#
# For example, a build of an earlier commit as A (git worktree add --detach ../old REV,
# configured and built as scripts/test does) and this tree's build as B. Both play the
# same pictures (generated once into the first build's bench-show folder); each build
# packs its own show around its own player.
# Not a test: it prints figures and returns 0.
set -euo pipefail
cd "$(dirname "$0")/.."
A=$(cd "$1" && pwd)
B=$(cd "$2" && pwd)
ROUNDS=${3:-3}
PICS=$A/bench-show/pictures
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
# The pictures are made once by a run on A; both caches then share them.
if [ ! -d "$PICS" ]; then
  QV_BENCH_RUNS=1 QV_BENCH_PLAY=1 bash bench/player_memory_startup.sh "$A" >/dev/null
fi
for side in a b; do
  mkdir -p "$W/$side"
  ln -s "$PICS" "$W/$side/pictures"
done
for ((r = 1; r <= ROUNDS; r++)); do
  for side in a b; do
    build=$A
    [ $side = b ] && build=$B
    QV_BENCH_CACHE=$W/$side QV_BENCH_RUNS=5 QV_BENCH_PLAY=3 \
      bash bench/player_memory_startup.sh "$build" >"$W/out" 2>&1
    page=$(awk '/start page painted/ {print $(NF-5)}' "$W/out")
    first=$(awk '/first slideshow picture/ {print $(NF-5)}' "$W/out")
    echo "$page" >>"$W/$side.page"
    echo "$first" >>"$W/$side.first"
    printf 'round %d %s: start page %4s ms, first slideshow picture %4s ms\n' "$r" "$side" "$page" "$first"
  done
done
source bench/lib.sh
pa=$(median <"$W/a.page") pb=$(median <"$W/b.page")
fa=$(median <"$W/a.first") fb=$(median <"$W/b.first")
awk -v pa="$pa" -v pb="$pb" -v fa="$fa" -v fb="$fb" 'BEGIN {
  printf "medians: start page A %d ms, B %d ms (B / A %.2f); first picture A %d ms, B %d ms (B / A %.2f); target B / A <= 1\n",
    pa, pb, pb / pa, fa, fb, fb / fa }'
