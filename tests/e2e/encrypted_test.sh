#!/usr/bin/env bash
# An encrypted show: the "Database Login" prompt with the show's file name; a wrong
# password gives "访问被拒绝" and a failure status; the right one opens the show and is
# asked for once per run, also when the browser opens the tables again; Cancel ends
# the program without a message.
source "$(dirname "$0")/lib.sh"
e2e_begin encrypted

e2e_build_show locked --password 'open sesame' --cipher Twofish --set 'SS_Caption=Locked show' \
  "$E2E_DATA"/pictures/canon_ixus_v3.jpg "$E2E_DATA"/pictures/casio_qv-7000sx_noexif.jpg

# The prompt: 281 x 154, and a wrong password.
e2e_start_player locked
login=$(e2e_wait_window 'Database Login' "$E2E_PID")
xdotool getwindowgeometry "$login" | grep -q 'Geometry: 281x154' ||
  e2e_fail "the prompt is not 281 x 154: $(xdotool getwindowgeometry "$login")"
e2e_shot prompt
xdotool windowactivate --sync "$login" 2>/dev/null || true
xdotool type --delay 20 'not it'
e2e_key "$login" Return
box=$(e2e_wait_window '错误' "$E2E_PID")
e2e_shot access_denied
e2e_key "$box" Return
e2e_expect_exit "$E2E_PID" nonzero

# Cancel (Escape): no message, a failure status.
e2e_start_player locked
login=$(e2e_wait_window 'Database Login' "$E2E_PID")
e2e_key "$login" Escape
e2e_expect_exit "$E2E_PID" nonzero
grep -q '访问被拒绝\|损坏' "$E2E_SHOTS/player.log" && e2e_fail "a message after Cancel"

# The right password: the start page, then the browser opens the tables again without
# a second prompt.
e2e_start_player locked
login=$(e2e_wait_window 'Database Login' "$E2E_PID")
xdotool windowactivate --sync "$login" 2>/dev/null || true
xdotool type --delay 20 'open sesame'
e2e_key "$login" Return
page=$(e2e_wait_window 'Locked show' "$E2E_PID")
e2e_shot start_page
e2e_click "$page" 143 209 # 浏览 (Browse)
sleep 2
xdotool search --onlyvisible --name '^Database Login$' >/dev/null 2>&1 &&
  e2e_fail "the password was asked for a second time"
e2e_shot browser
e2e_key "$(xdotool getactivewindow)" Escape
page=$(e2e_wait_window 'Locked show' "$E2E_PID")
e2e_key "$page" Escape
e2e_expect_exit "$E2E_PID" 0
# Never written anywhere.
! grep -rq 'open sesame' "$E2E_SHOTS" || e2e_fail "the password was written out"
