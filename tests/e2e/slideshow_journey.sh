#!/bin/bash
# End-to-end journey of the slideshow with the real player under Xvfb and openbox:
# a show without start page and with a 1-second delay starts full screen at once, the
# picture changes about every second, Space pauses (the notice appears and nothing
# changes), Esc ends the program with status 0.
#
# usage: tests/e2e/slideshow_journey.sh [BUILD_DIR]     (exit 77: skipped)
# QV_PLAYER and QV_PACK name other binaries than those of BUILD_DIR.
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
PACK=${QV_PACK:-$BUILD/src/tools/quorvex-pack}
PLAYER=${QV_PLAYER:-$BUILD/src/player/quorvex}
for tool in Xvfb openbox xdotool /usr/bin/import /usr/bin/convert xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "skip: $tool is missing"; exit 77; }
done
[ -x "$PACK" ] || { echo "skip: no $PACK"; exit 77; }
[ -x "$PLAYER" ] || { echo "skip: no player binary at $PLAYER"; exit 77; }

W=$(mktemp -d)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$W"
}
trap cleanup EXIT
mkdir -p "$W/xdg" "$W/home" "$W/tmp" "$W/pics"
chmod 700 "$W/xdg"
export XDG_RUNTIME_DIR=$W/xdg HOME=$W/home TMPDIR=$W/tmp
unset QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS

fail() {
  echo "FAIL: $*"
  exit 1
}

# Four pictures of one pure colour each, smaller than the screen.
COLOURS=(FF0000 00FF00 0000FF FFFF00)
for c in "${COLOURS[@]}"; do /usr/bin/convert -size 640x480 "xc:#$c" -quality 100 "$W/pics/$c.png"; done
"$PACK" build --out "$W/show" --player "$PLAYER" --set SS_StartupPage=false --set SS_DelayTime=1 \
  --set SS_UseEffects=false --set SS_UseRepeat=true "$W/pics/"*.png >/dev/null

# A display of our own.
N=90
while [ -e /tmp/.X11-unix/X$N ] || [ -e /tmp/.X$N-lock ]; do N=$((N + 1)); done
Xvfb :$N -screen 0 1024x768x24 -nolisten tcp >"$W/xvfb.log" 2>&1 &
PIDS+=($!)
export DISPLAY=:$N
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$W/openbox.log" 2>&1 &
PIDS+=($!)
sleep 1

# The colour of one screen pixel, as RRGGBB.
pixel() { /usr/bin/import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -1 | grep -o '#[0-9A-F]\{6\}' | tr -d '#'; }

"$W/show" >"$W/player.log" 2>&1 &
SHOW=$!
PIDS+=($SHOW)
sleep 1.5
kill -0 $SHOW 2>/dev/null || fail "the player ended at once: $(cat "$W/player.log")"

# Full screen at once: the corners show the show's black background, not the desktop.
for xy in "2 2" "1021 2" "2 765" "1021 765"; do
  [ "$(pixel $xy)" = "000000" ] || fail "corner $xy is $(pixel $xy), not the show's background"
done

# The picture changes about every second: sample the centre for five seconds.
SEEN=()
START=$(date +%s.%N)
while (($(echo "$(date +%s.%N) - $START < 5" | bc))); do
  SEEN+=("$(pixel 512 384)")
  sleep 0.25
done
CHANGES=0
for ((i = 1; i < ${#SEEN[@]}; i++)); do [ "${SEEN[i]}" != "${SEEN[i - 1]}" ] && CHANGES=$((CHANGES + 1)); done
echo "centre samples: ${SEEN[*]}"
((CHANGES >= 3 && CHANGES <= 7)) || fail "$CHANGES picture changes in 5 s, expected about 5"
for s in "${SEEN[@]}"; do
  [[ " ${COLOURS[*]} " == *" $s "* ]] || fail "centre colour $s is none of the pictures"
done

# Space pauses: the white notice appears 110 px above the bottom, and nothing moves.
xdotool key space
sleep 0.5
WHITE=$(/usr/bin/import -window root -crop 361x24+332+658 -depth 8 txt:- 2>/dev/null | grep -c '#FFFFFF' || true)
((WHITE > 361 * 24 / 2)) || fail "no pause notice ($WHITE white pixels)"
A=$(pixel 512 384)
sleep 3
B=$(pixel 512 384)
[ "$A" = "$B" ] || fail "the picture changed while paused ($A -> $B)"

# Esc ends the program with status 0.
xdotool key Escape
for _ in $(seq 50); do kill -0 $SHOW 2>/dev/null || break; sleep 0.1; done
kill -0 $SHOW 2>/dev/null && fail "the player still runs after Esc"
set +e
wait $SHOW
STATUS=$?
set -e
[ $STATUS -eq 0 ] || fail "the player ended with status $STATUS"
echo "PASS: slideshow journey"
