#!/usr/bin/env bash
# The screen stays awake while the slideshow plays on Wayland: an idle inhibitor on the
# slideshow's surface, seen on the wire (WAYLAND_DEBUG), released at pause and held
# again when the show goes on. sway offers the protocol (weston 10 does not) and a
# virtual keyboard, through which wtype presses the keys.
source "$(dirname "$0")/lib.sh"
wl_begin idle_inhibit sway

/usr/bin/convert -size 640x480 xc:'#FF0000' "$E2E_WORK/red.png"
/usr/bin/convert -size 640x480 xc:'#0000FF' "$E2E_WORK/blue.png"
e2e_build_show show --set SS_StartupPage=false --set SS_DelayTime=3 --set SS_UseRepeat=true \
  "$E2E_WORK/red.png" "$E2E_WORK/blue.png"
WAYLAND_DEBUG=client e2e_start_player show
wl_wait_platform wayland

# wire_count PATTERN: how many requests of that kind the player has sent so far.
wire_count() { grep -a -c -E -e "$1" "$E2E_SHOTS/player.log" || true; }
create='-> zwp_idle_inhibit_manager_v1@[0-9]+\.create_inhibitor\('
destroy='-> zwp_idle_inhibitor_v1@[0-9]+\.destroy\('
wait_count() { # wait_count PATTERN N
  local deadline=$((SECONDS + E2E_TIMEOUT))
  while (($(wire_count "$1") < $2)); do
    ((SECONDS < deadline)) || e2e_fail "expected $2 of '$1' on the wire, saw $(wire_count "$1")"
    sleep 0.1
  done
}
wait_count "$create" 1
(($(wire_count "$destroy") == 0)) || e2e_fail "the inhibitor was released while playing"
wl_shot playing
e2e_log "inhibitor created while the slideshow plays"

# Space pauses: the inhibitor goes; Space again plays on: it is back.
sleep 1
wl_key space
wait_count "$destroy" 1
(($(wire_count "$create") == 1)) || e2e_fail "a second inhibitor while paused"
wl_shot paused
e2e_log "inhibitor released at pause"
wl_key space
wait_count "$create" 2
e2e_log "inhibitor held again after pause"

# Escape ends the show: released once more.
wl_key Escape
wait_count "$destroy" 2
e2e_expect_exit "$E2E_PID" 0
