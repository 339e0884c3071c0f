#!/usr/bin/env bash
# The start page as a native Wayland client under weston at output scale 2: it appears
# with its picture, drawn at device pixel ratio 2.
source "$(dirname "$0")/lib.sh"
wl_begin start_page weston

/usr/bin/convert -size 800x600 xc:'#00A0FF' "$E2E_WORK/sky.png"
e2e_build_show show --set 'SS_Caption=Wayland start page' --set SS_StartupPage=true \
  "$E2E_WORK/sky.png"
e2e_start_player show
wl_wait_platform wayland
grep -q 'device pixel ratio 2' "$E2E_SHOTS/player.log" || e2e_fail "the player does not draw at scale 2"
# The start page's preview picture tells that the window is up.
deadline=$((SECONDS + E2E_TIMEOUT)) seen=0
while ((SECONDS < deadline)); do
  sleep 0.5
  wl_shot start_page && wl_load start_page || continue
  seen=$(wl_count_near start_page 0 160 255)
  ((seen < 5000)) || break
done
((seen >= 5000)) || e2e_fail "the start page did not appear ($seen pixels of its picture)"
e2e_log "the start page shows its picture ($seen pixels)"
kill -0 "$E2E_PID" || e2e_fail "the player ended"
kill "$E2E_PID"
