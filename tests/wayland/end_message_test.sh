#!/usr/bin/env bash
# A message box in front of the full-screen slideshow on Wayland: a show without repeat
# ends with its box over the last picture. (sway leaves the keyboard with the full-screen
# window when the box comes, so the box is not answered by key here; the X journeys
# answer it.)
source "$(dirname "$0")/lib.sh"
wl_begin end_message sway

w=$((WL_WIDTH * 2)) h=$((WL_HEIGHT * 2))
/usr/bin/convert -size ${w}x${h} xc:'#FF0000' "$E2E_WORK/red.png"
e2e_build_show show --set SS_StartupPage=false --set SS_DelayTime=2 --set SS_UseRepeat=false \
  "$E2E_WORK/red.png"
e2e_start_player show
wl_wait_platform wayland

# The picture fills the output, then the box covers its middle.
state=waiting deadline=$((SECONDS + E2E_TIMEOUT)) i=0
while ((SECONDS < deadline)) && [ "$state" != box ]; do
  i=$((i + 1))
  wl_shot "shot-$i" && wl_load "shot-$i" || continue
  centre=$(wl_pixel "shot-$i" $((w / 2)) $((h / 2)))
  corner=$(wl_pixel "shot-$i" 4 4)
  e2e_log "shot $i: centre $centre, corner $corner"
  if [ "$corner" = FF0000 ]; then
    if [ "$centre" = FF0000 ]; then state=picture; elif [ "$state" = picture ]; then state=box; fi
  fi
done
[ "$state" = box ] || e2e_fail "no box in front of the slideshow (last: $state)"
kill -0 "$E2E_PID" || e2e_fail "the player ended before its box was answered"
kill "$E2E_PID"
