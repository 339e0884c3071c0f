#!/usr/bin/env bash
# The maker like a user: open a project, change the show's title, make the show through
# the real save dialog, then start the new show and see its title and first picture.
source "$(dirname "$0")/lib.sh"
MAKER=$(dirname "$QV_PACK")/quorvex-maker
[ -x "$MAKER" ] || { echo "quorvex-maker not built: skipped"; exit 0; }
e2e_begin maker

# Two plain pictures: the first is red, so the start page's picture tells which it is.
e2e_colour_pictures "$E2E_WORK/trip/photos" FF0000 0000FF
mv "$E2E_WORK/trip/photos/FF0000.png" "$E2E_WORK/trip/photos/1 red.png"
mv "$E2E_WORK/trip/photos/0000FF.png" "$E2E_WORK/trip/photos/2 blue.png"
cat >"$E2E_WORK/trip/trip.qvproj" <<'JSON'
{"settings": {"SS_Caption": "Old title"},
 "pictures": ["photos/1 red.png", "photos/2 blue.png"]}
JSON
mkdir -p "$E2E_WORK/out"

# maker_window START FULL: a window of the maker found by the start of its name, whose
# title (as the window manager shows it, with the program's name) is FULL.
maker_window() {
  local ids id deadline=$((SECONDS + E2E_TIMEOUT))
  while ((SECONDS < deadline)); do
    ids=$(xdotool search --all --onlyvisible --pid "$MAKER_PID" --name "^$1" 2>/dev/null || true)
    for id in $ids; do
      if [ "$(e2e_window_title "$id")" = "$2" ]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  e2e_fail "no maker window titled '$2'"
}

"$MAKER" "$E2E_WORK/trip/trip.qvproj" >>"$E2E_SHOTS/maker.log" 2>&1 &
MAKER_PID=$!
E2E_PIDS+=($MAKER_PID)
wid=$(e2e_wait_window 'trip — Quorvex Maker' "$MAKER_PID")
e2e_shot opened

# The title field by its mnemonic (Alt+T), a new title typed over the old one.
e2e_key "$wid" alt+t ctrl+a
xdotool type --delay 20 'Family trip'
sleep 0.5
title=$(e2e_window_title "$wid")
[ "$title" = 'trip* — Quorvex Maker' ] || e2e_fail "the title does not mark the change: '$title'"
e2e_shot title_changed

# Make show… (Ctrl+M): the real save dialog, the show's path typed into it.
e2e_key "$wid" ctrl+m
dialog=$(maker_window 'Make show' 'Make show — Quorvex Maker')
e2e_shot save_dialog
e2e_key "$dialog" ctrl+a
xdotool type --delay 10 "$E2E_WORK/out/family"
xdotool key Return
done_box=$(maker_window 'Show made' 'Show made — Quorvex Maker')
e2e_shot made
[ -x "$E2E_WORK/out/family" ] || e2e_fail "no show at $E2E_WORK/out/family"
e2e_key "$done_box" Escape

# The new show: its start page carries the new title and the first (red) picture.
e2e_start_player "$E2E_WORK/out/family"
show=$(e2e_wait_window 'Family trip' "$E2E_PID")
e2e_shot show_start
red=$(/usr/bin/import -window "$show" -depth 8 txt:- | grep -c '#FF0000\|#FE0000\|#FF0101' || true)
e2e_log "red pixels in the start page's window: $red"
((red > 1000)) || e2e_fail "the first picture is not on the start page ($red red pixels)"
