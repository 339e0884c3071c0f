#!/usr/bin/env bash
# The maker like a user: a project given on the command line opens, the show's title is
# changed (the window's title marks the unsaved change), the show is made through the
# real save dialog and played from the end message; the new show's start page carries
# the new title and the first picture, and Play shows that picture. Closing asks about
# the unsaved project, and Save writes the new title into it. The show is portable, or
# thin when the journey runs with thin shows (the project asks for one).
source "$(dirname "$0")/lib.sh"
: "${QV_MAKER:?quorvex-maker binary}"
e2e_begin maker
E2E_TIMEOUT=60

# Two plain pictures: the first is red, so a pixel tells which one is shown.
e2e_colour_pictures "$E2E_WORK/trip/photos" FF0000 0000FF
mv "$E2E_WORK/trip/photos/FF0000.png" "$E2E_WORK/trip/photos/1 red.png"
mv "$E2E_WORK/trip/photos/0000FF.png" "$E2E_WORK/trip/photos/2 blue.png"
thin=false
[ "${QV_SHOW_KIND:-thin}" = portable ] || thin=true
cat >"$E2E_WORK/trip/trip.qvproj" <<JSON
{"settings": {"SS_Caption": "Old title", "SS_DelayTime": 30, "SS_UseText": false,
              "SS_UseEffects": false},
 "package": {"thin": $thin},
 "pictures": ["photos/1 red.png", "photos/2 blue.png"]}
JSON
mkdir -p "$E2E_WORK/out"

e2e_start_maker "$E2E_WORK/trip/trip.qvproj"
wid=$(e2e_wait_window 'trip — Quorvex Maker' "$MAKER_PID")
sleep 1  # the thumbnails come in off the window's thread
e2e_shot opened

# The title field by its mnemonic (Alt+T), a new title typed over the old one.
e2e_key "$wid" alt+t ctrl+a
xdotool type --delay 20 'Family trip'
sleep 0.5
title=$(e2e_window_title "$wid")
[ "$title" = 'trip* — Quorvex Maker' ] || e2e_fail "the title does not mark the change: '$title'"
e2e_shot title_changed

# Make show… (Ctrl+M): the real save dialog; its name field has the focus, and the
# show's full path is typed over the suggested name.
e2e_key "$wid" ctrl+m
dialog=$(e2e_wait_titled "$MAKER_PID" 'Make show' 'Make show — Quorvex Maker')
e2e_shot save_dialog
e2e_key "$dialog" ctrl+a
xdotool type --delay 10 "$E2E_WORK/out/family"
xdotool key Return
done_box=$(e2e_wait_titled "$MAKER_PID" 'Show made' 'Show made — Quorvex Maker')
e2e_shot made
[ -x "$E2E_WORK/out/family" ] || e2e_fail "no show at $E2E_WORK/out/family"
[ "$(ls -A "$E2E_WORK/out")" = family ] || e2e_fail "left beside the show: $(ls -A "$E2E_WORK/out")"
kind=$("$QV_PACK" info "$E2E_WORK/out/family" | grep -ci 'portable' || true)
if [ "$thin" = true ]; then ((kind == 0)) || e2e_fail "the project asked for a thin show"; fi
if [ "$thin" = false ]; then ((kind > 0)) || e2e_fail "the show is not portable"; fi

# "Play" (the default button) starts the new show: its start page carries the new
# title and the first (red) picture.
e2e_key "$done_box" Return
show=$(e2e_wait_window 'Family trip')
e2e_shot show_start
red=$(/usr/bin/import -window "$show" -depth 8 txt:- | grep -c '#FF0000\|#FE0000\|#FF0101' || true)
e2e_log "red pixels in the start page's window: $red"
((red > 1000)) || e2e_fail "the first picture is not on the start page ($red red pixels)"
e2e_click "$show" 50 209 # 播放 (Play)
sleep 1.5
e2e_shot first_picture
[ "$(e2e_pixel 640 400)" = FF0000 ] || e2e_fail "the first picture is not shown: $(e2e_pixel 640 400)"
e2e_key "$(xdotool getactivewindow)" Escape
show=$(e2e_wait_window 'Family trip')
e2e_key "$show" Escape
deadline=$((SECONDS + E2E_TIMEOUT))
while xdotool search --onlyvisible --name '^Family trip$' >/dev/null 2>&1; do
  ((SECONDS < deadline)) || e2e_fail "the show did not end"
  sleep 0.1
done

# Closing the maker asks about the unsaved title; Save (the default) writes it.
e2e_key "$wid" ctrl+q
ask=$(e2e_wait_titled "$MAKER_PID" 'Unsaved changes' 'Unsaved changes — Quorvex Maker')
e2e_shot close_asks
e2e_key "$ask" Return
e2e_expect_exit "$MAKER_PID" 0
grep -q '"SS_Caption": *"Family trip"' "$E2E_WORK/trip/trip.qvproj" ||
  e2e_fail "the project was not saved with the new title"
