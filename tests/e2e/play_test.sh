#!/usr/bin/env bash
# Start page → Play: the pictures change at the show's delay, Space pauses and resumes,
# Esc goes back to the start page and a second Esc ends the program with status 0.
source "$(dirname "$0")/lib.sh"
e2e_begin play

COLOURS=(FF0000 00FF00 0000FF FFFF00)
e2e_colour_pictures "$E2E_WORK/pics" "${COLOURS[@]}"
e2e_build_show show --set 'SS_Caption=Play journey' --set SS_DelayTime=1 \
  --set SS_UseEffects=false --set SS_UseRepeat=true --set SS_UseText=false "$E2E_WORK/pics"

e2e_start_player show
page=$(e2e_wait_window 'Play journey' "$E2E_PID")
e2e_shot start_page
e2e_click "$page" 50 209 # 播放 (Play)
sleep 1
# Full screen: the corners show the show's background, not the desktop.
[ "$(e2e_pixel 2 2)" = 000000 ] || e2e_fail "the slideshow does not cover the screen"
e2e_shot playing

n=$(e2e_changes 5 640 400)
e2e_log "$n changes in 5 s at a 1 s delay"
((n >= 3 && n <= 7)) || e2e_fail "$n picture changes in 5 s, expected about 5"

# Space pauses: the notice appears and the picture stays.
show=$(xdotool getactivewindow)
e2e_key "$show" space
sleep 0.5
e2e_shot paused
n=$(e2e_changes 3 640 400)
((n == 0)) || e2e_fail "the picture changed $n times while paused"
e2e_key "$show" space
n=$(e2e_changes 3 640 400)
((n >= 1)) || e2e_fail "the show did not resume"

# Esc: back to the start page, which a second Esc closes.
e2e_key "$show" Escape
page=$(e2e_wait_window 'Play journey' "$E2E_PID")
sleep 0.5
(($(e2e_window_count "$E2E_PID") == 1)) || e2e_fail "the slideshow window is still there"
e2e_shot back_on_start_page
e2e_key "$page" Escape
e2e_expect_exit "$E2E_PID" 0
