#!/usr/bin/env bash
# Start-up of a portable show against a thin show of the same package, and the size the
# portable runtime adds, printed beside their targets.
#
#   bench/portable_start.sh [BUILD_DIR]      (default: build)
#
# Under a private Xvfb + openbox with a session bus, bench/startup_probe starts each show
# and measures the time until its start page is mapped and its preview painted (Xlib,
# polled every 2 ms); median of QV_BENCH_RUNS runs (default 5) each:
#   thin            the player with the package appended;
#   portable, first the cache emptied before every run: unpack + start;
#   portable, later the cache in place: check + start.
# Also prints the sizes and the newest C and C++ library versions the bundle needs
# (from its own symbol versions): the oldest systems a portable show runs on.
# Not a test: it prints figures and returns 0 even when a figure misses its target.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${1:-build}" && pwd)
PACK=$BUILD/src/tools/quorvex-pack
PLAYER=$BUILD/src/tools/quorvex
HEAD=$BUILD/src/tools/quorvex-portable
RUNS=${QV_BENCH_RUNS:-5}
for tool in Xvfb openbox xdotool /usr/bin/import dbus-daemon objdump; do
  command -v "$tool" >/dev/null || { echo "missing: $tool"; exit 1; }
done
[ -x "$PACK" ] && [ -x "$PLAYER" ] && [ -f "$HEAD" ] || { echo "build everything first"; exit 1; }
cmake --build "$BUILD" --target startup_probe >/dev/null
PROBE=$BUILD/bench/startup_probe

source bench/lib.sh
bench_begin

PICS=(tests/data/pictures/canon_ixus_v3.jpg tests/data/pictures/samsung_gt-i9000_orient6.jpg
  tests/data/pictures/casio_qv-7000sx_noexif.jpg)
"$PACK" build --out "$W/thin" --thin --player "$PLAYER" --set 'SS_Caption=Portable bench' "${PICS[@]}" >/dev/null
"$PACK" build --out "$W/portable" --runtime "$HEAD" --set 'SS_Caption=Portable bench' "${PICS[@]}" >/dev/null

bench_display 1920x1080

pixel() { /usr/bin/import -window "$3" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -n1 | grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#'; }

# The colour of the preview's middle, from a first untimed run (which also brings the
# files into the page cache).
"$W/thin" >/dev/null 2>&1 &
P=$!
PIDS+=($P)
until wid=$(xdotool search --onlyvisible --pid "$P" --name '^Portable bench$' 2>/dev/null); do sleep 0.05; done
sleep 1.5
colour=$(pixel 150 99 "$wid")
kill "$P"
wait "$P" 2>/dev/null || true
cat "$W/portable" >/dev/null

measure() { # measure NAME SHOW [empty-cache]
  local r
  : >"$W/times-$1"
  for ((r = 0; r < RUNS; r++)); do
    [ -z "${3:-}" ] || rm -rf "$HOME/.cache/quorvex"
    "$PROBE" --title 'Portable bench' --pixel 150 99 --is "$colour" -- "$2" 2>/dev/null |
      awk '/painted_ms/ {print $2}' >>"$W/times-$1"
    sleep 0.3
  done
  median <"$W/times-$1"
}
t_thin=$(measure thin "$W/thin")
t_cold=$(measure cold "$W/portable" empty)
# The last first-start run left the cache in place.
t_warm=$(measure warm "$W/portable")

thin_size=$(stat -c %s "$W/thin")
portable_size=$(stat -c %s "$W/portable")
added=$((portable_size - thin_size))
stage=$BUILD/runtime-stage
needs=$(find "$stage" -type f \( -name '*.so*' -o -path '*/bin/quorvex' -o -name gst-plugin-scanner \) \
  -exec objdump -T {} \; 2>/dev/null | grep -o 'GLIBC_2\.[0-9]*\|GLIBCXX_3\.4\.[0-9]*' |
  sort -t. -k1,1 -k3n -k2n -u | awk -F_ '{v[$1] = $0} END {print v["GLIBC"], v["GLIBCXX"]}')

printf '%-34s %8s %10s\n' "start page painted (median of $RUNS)" "ms" "target"
printf '%-34s %8s %10s\n' "thin show" "$t_thin" "-"
printf '%-34s %8s %10s\n' "portable show, first start" "$t_cold" "<= 1000"
printf '%-34s %8s %10s\n' "portable show, later start" "$t_warm" "-"
printf '%-34s %8s %10s\n' "later start - thin" "$(awk -v a="$t_warm" -v b="$t_thin" 'BEGIN {print a - b}')" "<= 50"
printf '\n%-34s %8.1f %10s\n' "size added by the runtime (MB)" "$(echo "$added / 1000000" | bc -l)" "<= 40"
printf '%-34s %8.1f\n' "thin show (MB)" "$(echo "$thin_size / 1000000" | bc -l)"
printf '%-34s %8.1f\n' "portable show (MB)" "$(echo "$portable_size / 1000000" | bc -l)"
echo "the bundle needs at most: $needs"
