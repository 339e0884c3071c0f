#!/usr/bin/env bash
# Start page → Browse: Right, End, Home move through the pictures; the mouse at the
# right edge brings the information panel, whose EXIF values are read off the screen
# (OCR) for two photos; a left press on a picture shown whole brings the magnifier; Esc
# goes back to the start page.
source "$(dirname "$0")/lib.sh"
e2e_begin browse

# The Canon photo first: Home comes back to it for the EXIF panel.
e2e_build_show show --set 'SS_Caption=Browse journey' \
  "$E2E_DATA"/pictures/canon_ixus_v3.jpg "$E2E_DATA"/pictures/casio_qv-7000sx_noexif.jpg \
  "$E2E_DATA"/pictures/samsung_gt-i9000_orient6.jpg

e2e_start_player show
page=$(e2e_wait_window 'Browse journey' "$E2E_PID")
e2e_click "$page" 143 209 # 浏览 (Browse)
sleep 1.5
browser=$(xdotool getactivewindow)
e2e_shot browser_first

# Each key shows another picture: the middle of the screen changes.
centre=$(e2e_pixel 640 420)
for key in Right End Home; do
  e2e_key "$browser" "$key"
  sleep 0.8
  e2e_shot "after_$key"
  now=$(e2e_pixel 640 420)
  [ "$now" != "$centre" ] || e2e_fail "$key did not change the picture"
  centre=$now
done

# The information panel, 300 x 442, lies against the right edge of the 1280 x 800
# screen, centred vertically. read_panel NAME: brings it in, keeps a screenshot and
# reads the panel's text off it.
PANEL=300x442+980+179
read_panel() {
  xdotool mousemove 640 420
  sleep 0.3
  local before
  before=$(e2e_pixel 1130 420)
  xdotool mousemove 1278 420
  sleep 0.8
  e2e_shot "$1"
  [ "$(e2e_pixel 1130 420)" != "$before" ] || e2e_fail "no information panel at the right edge"
  e2e_ocr "$1" "$PANEL"
}
# The Canon photo's camera values as the panel writes them, and its pixel size.
CANON=('Canon DIGITAL IXUS v3' '2002-11-23 21:24:23' 'F 2.8' '5.41 mm' '614 x 460')
SAMSUNG=('GT-I9000' '2011-04-02 18:30:10' 'F 2.6')

text=$(read_panel info_panel)
for value in "${CANON[@]}"; do
  e2e_ocr_has "$text" "$value" || e2e_fail "the information panel does not show '$value'"
done

# Back over the picture: the panel goes; a left press shows the magnifier.
xdotool mousemove 600 420
sleep 0.3
xdotool mousemove 640 420
sleep 0.5
plain=$(/usr/bin/import -window root -crop 200x200+540+320 -depth 8 rgb:- | md5sum)
xdotool mousedown 1
sleep 0.8
e2e_shot magnifier
magnified=$(/usr/bin/import -window root -crop 200x200+540+320 -depth 8 rgb:- | md5sum)
xdotool mouseup 1
[ "$plain" != "$magnified" ] || e2e_fail "the left press showed no magnifier"

# The last picture, the Samsung photo: the panel now shows its values and none of the
# Canon photo's, so the reading above cannot pass on a panel that is not refreshed.
e2e_key "$browser" End
sleep 0.8
text=$(read_panel info_panel_last)
for value in "${SAMSUNG[@]}"; do
  e2e_ocr_has "$text" "$value" || e2e_fail "the panel of the last picture does not show '$value'"
done
for value in "${CANON[@]}"; do
  ! e2e_ocr_has "$text" "$value" || e2e_fail "the panel of the last picture still shows '$value'"
done
xdotool mousemove 640 420
sleep 0.3

e2e_key "$browser" Escape
page=$(e2e_wait_window 'Browse journey' "$E2E_PID")
e2e_shot back_on_start_page
e2e_key "$page" Escape
e2e_expect_exit "$E2E_PID" 0
