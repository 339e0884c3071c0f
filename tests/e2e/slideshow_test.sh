#!/usr/bin/env bash
# The slideshow of a show without start page and with a 1-second delay: it starts full
# screen at once, the picture changes about every second, Space pauses (the notice
# appears and nothing changes for several seconds), Esc ends the program with status 0.
source "$(dirname "$0")/lib.sh"
e2e_begin slideshow

# Four pictures of one pure colour each, smaller than the screen, on black.
COLOURS=(FF0000 00FF00 0000FF FFFF00)
for c in "${COLOURS[@]}"; do /usr/bin/convert -size 640x480 "xc:#$c" "$E2E_WORK/$c.png"; done
e2e_build_show show --set SS_StartupPage=false --set SS_DelayTime=1 --set SS_UseEffects=false \
  --set SS_UseRepeat=true --set SS_BColor=0 "$E2E_WORK"/*.png

# The colour of one screen pixel, as RRGGBB.
pixel() { /usr/bin/import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -1 | grep -o '#[0-9A-F]\{6\}' | tr -d '#'; }
read -r W H < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')

e2e_start_player show
deadline=$((SECONDS + E2E_TIMEOUT))
until wid=$(xdotool search --onlyvisible --pid "$E2E_PID" 2>/dev/null | tail -n1) && [ -n "$wid" ]; do
  ((SECONDS < deadline)) || e2e_fail "no slideshow window"
  kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the player ended at once"
  sleep 0.1
done
sleep 1
e2e_shot started
# Full screen at once: the window covers the screen and its corners show the show's
# black, not the desktop.
xdotool getwindowgeometry "$wid" | grep -q "Geometry: ${W}x${H}" || e2e_fail "not ${W} x ${H}: $(xdotool getwindowgeometry "$wid")"
for xy in "2 2" "$((W - 3)) 2" "2 $((H - 3))" "$((W - 3)) $((H - 3))"; do
  [ "$(pixel $xy)" = "000000" ] || e2e_fail "corner $xy is $(pixel $xy), not the show's background"
done

# The picture changes about every second: the centre sampled for five seconds.
seen=()
end=$((SECONDS + 5))
while ((SECONDS < end)); do
  seen+=("$(pixel $((W / 2)) $((H / 2)))")
  sleep 0.2
done
e2e_log "centre samples: ${seen[*]}"
changes=0
for ((i = 1; i < ${#seen[@]}; i++)); do [ "${seen[i]}" != "${seen[i - 1]}" ] && changes=$((changes + 1)); done
((changes >= 3 && changes <= 7)) || e2e_fail "$changes picture changes in 5 s, expected about 5"
for s in "${seen[@]}"; do
  [[ " ${COLOURS[*]} " == *" $s "* ]] || e2e_fail "centre colour $s is none of the pictures"
done

# Space pauses: the white notice 361 x 24 appears 110 pixels above the bottom, centred.
e2e_key "$wid" space
sleep 0.5
e2e_shot paused
left=$(((W - 361 + 1) / 2))
white=$(/usr/bin/import -window root -crop "361x24+$left+$((H - 110))" -depth 8 txt:- 2>/dev/null | grep -c '#FFFFFF' || true)
((white > 361 * 24 / 2)) || e2e_fail "no pause notice ($white white pixels)"
a=$(pixel $((W / 2)) $((H / 2)))
sleep 3
b=$(pixel $((W / 2)) $((H / 2)))
[ "$a" = "$b" ] || e2e_fail "the picture changed while paused ($a -> $b)"

# Esc ends the program with status 0.
e2e_key "$wid" Escape
e2e_expect_exit "$E2E_PID" 0
