#!/usr/bin/env bash
# The maker as a user meets it: a project given on the command line opens, its title is
# changed in the settings (the window's title marks the unsaved change), the show is
# made through the save dialog, and the new show starts with the new title and plays the
# project's first picture. The show is portable, or thin when the journey runs with thin
# shows (the project asks for one).
source "$(dirname "$0")/lib.sh"
: "${QV_MAKER:?quorvex-maker binary}"
e2e_begin maker
E2E_TIMEOUT=60

e2e_colour_pictures "$E2E_WORK/trip/photos" FF0000 0000FF
thin=false
[ "${QV_SHOW_KIND:-thin}" = portable ] || thin=true
cat >"$E2E_WORK/trip/trip.qvproj" <<JSON
{"settings": {"SS_Caption": "Old title", "SS_DelayTime": 30, "SS_UseText": false,
              "SS_UseEffects": false},
 "package": {"thin": $thin},
 "pictures": ["photos/FF0000.png", "photos/0000FF.png"],
 "music": []}
JSON
mkdir -p "$E2E_WORK/shows"

"$QV_MAKER" "$E2E_WORK/trip/trip.qvproj" >>"$E2E_SHOTS/maker.log" 2>&1 &
maker=$!
E2E_PIDS+=($maker)
wid=$(e2e_wait_window 'trip — Quorvex Maker' "$maker")
sleep 1  # the thumbnails come in off the window's thread
e2e_shot maker_opened

# Alt+T goes to the title; the window's title gets the unsaved mark.
e2e_key "$wid" alt+t ctrl+a
xdotool type --delay 30 'Summer 2026'
wid=$(e2e_wait_window 'trip* — Quorvex Maker' "$maker")
e2e_shot title_changed

# Ctrl+M asks where to save, suggesting the title as the name; the name field has the
# focus, so a full path typed there names the show.
e2e_key "$wid" ctrl+m
dialog=$(e2e_wait_window 'Make show' "$maker")
e2e_shot save_dialog
e2e_key "$dialog" ctrl+a
xdotool type --delay 20 "$E2E_WORK/shows/summer"
xdotool key Return
done_box=$(e2e_wait_window 'Show made' "$maker")
e2e_shot show_made
[ -x "$E2E_WORK/shows/summer" ] || e2e_fail "no show at $E2E_WORK/shows/summer"
ls -A "$E2E_WORK/shows" | grep -qv '^summer$' && e2e_fail "left over: $(ls -A "$E2E_WORK/shows")"
e2e_key "$done_box" Escape

# The new show: its start page has the new title; Play shows the first picture.
e2e_start_player "$E2E_WORK/shows/summer"
page=$(e2e_wait_window 'Summer 2026' "$E2E_PID")
e2e_shot start_page
e2e_click "$page" 50 209 # 播放 (Play)
sleep 1.5
e2e_shot first_picture
[ "$(e2e_pixel 640 400)" = FF0000 ] || e2e_fail "the first picture is not shown: $(e2e_pixel 640 400)"
show=$(xdotool getactivewindow)
e2e_key "$show" Escape
page=$(e2e_wait_window 'Summer 2026' "$E2E_PID")
e2e_key "$page" Escape
e2e_expect_exit "$E2E_PID" 0

# The maker closes without asking: the project was not changed since... it was, so the
# close asks; Discard ends it.
e2e_key "$wid" ctrl+q
ask=$(e2e_wait_window 'Quorvex Maker' "$maker")
e2e_shot close_asks
e2e_key "$ask" alt+d
e2e_expect_exit "$maker" 0
