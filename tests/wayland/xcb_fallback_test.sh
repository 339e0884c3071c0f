#!/usr/bin/env bash
# A Wayland session whose compositor cannot be reached: the player falls back to X
# (Xwayland on a real desktop; Xvfb here) and shows its start page there.
source "$(dirname "$0")/lib.sh"
e2e_begin xcb_fallback
export WAYLAND_DISPLAY="$E2E_WORK/no-such-compositor" XDG_SESSION_TYPE=wayland
export QT_LOGGING_RULES="quorvex.startup.info=true"
e2e_build_show show --set 'SS_Caption=Fallback' --set SS_StartupPage=true \
  "$E2E_DATA"/pictures/canon_ixus_v3.jpg
e2e_start_player show
wid=$(e2e_wait_window 'Fallback')
grep -a -m1 'quorvex.startup: platform' "$E2E_SHOTS/player.log" | grep -q 'platform xcb ' ||
  e2e_fail "the player did not report the xcb platform"
e2e_shot start_page
e2e_key "$wid" Escape
e2e_expect_exit "$E2E_PID" 0
