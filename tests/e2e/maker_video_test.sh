#!/usr/bin/env bash
# The maker's Export video… like a user: Ctrl+E on an open project shows the choices
# (the first, "Phones and the web — 1080p MP4", is taken with Return), the real save
# dialog takes a name without an extension, a progress dialog counts the frames, and the
# end box offers Play and Show in folder. The file is a 1080p H.264 video as long as the
# show, alone in its folder (nothing half-written is left beside it).
source "$(dirname "$0")/lib.sh"
: "${QV_MAKER:?quorvex-maker binary}"
e2e_begin maker_video
E2E_TIMEOUT=60

# Three plain pictures of three seconds each, no transitions: about ten seconds of video.
e2e_colour_pictures "$E2E_WORK/trip" FF0000 00FF00 0000FF
cat >"$E2E_WORK/trip/trip.qvproj" <<JSON
{"settings": {"SS_Caption": "Trip", "SS_DelayTime": 3, "SS_UseText": false,
              "SS_UseEffects": false},
 "pictures": ["FF0000.png", "00FF00.png", "0000FF.png"]}
JSON
mkdir -p "$E2E_WORK/out"

e2e_start_maker "$E2E_WORK/trip/trip.qvproj"
wid=$(e2e_wait_window 'trip — Quorvex Maker' "$MAKER_PID")
sleep 1 # the thumbnails come in off the window's thread

# Export video… (Ctrl+E): the choices with the video's length; Return takes the first.
e2e_key "$wid" ctrl+e
choices=$(e2e_wait_titled "$MAKER_PID" 'Export video' 'Export video — Quorvex Maker')
e2e_shot video_choices
e2e_key "$choices" Return

# The real save dialog: its name field has the focus; the path is typed over the
# suggested one, without an extension.
save=$(e2e_wait_titled "$MAKER_PID" 'Save video' 'Save video — Quorvex Maker')
e2e_key "$save" ctrl+a
xdotool type --delay 10 "$E2E_WORK/out/trip"
xdotool key Return

e2e_wait_titled "$MAKER_PID" 'Export video' 'Export video — Quorvex Maker' >/dev/null
e2e_shot video_progress
done_box=$(e2e_wait_titled "$MAKER_PID" 'Video made' 'Video made — Quorvex Maker')
e2e_shot video_made
[ "$(ls -A "$E2E_WORK/out")" = trip.mp4 ] || e2e_fail "in the folder: $(ls -A "$E2E_WORK/out")"

if command -v ffprobe >/dev/null; then
  facts=$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height \
    -show_entries format=duration -of default=nw=1 "$E2E_WORK/out/trip.mp4")
  e2e_log "the video: $(echo $facts)"
  grep -qx 'codec_name=h264' <<<"$facts" || e2e_fail "not H.264: $facts"
  grep -qx 'width=1920' <<<"$facts" && grep -qx 'height=1080' <<<"$facts" ||
    e2e_fail "not 1920 x 1080: $facts"
  seconds=$(sed -n 's/^duration=\([0-9]*\).*/\1/p' <<<"$facts")
  ((seconds >= 8 && seconds <= 11)) || e2e_fail "not about ten seconds long: $facts"
else
  size=$(stat -c %s "$E2E_WORK/out/trip.mp4")
  ((size > 1000)) || e2e_fail "the video has $size bytes"
fi

# Close leaves the box without playing; the project has no changes, so Ctrl+Q quits.
e2e_key "$done_box" Escape
e2e_key "$wid" ctrl+q
e2e_expect_exit "$MAKER_PID" 0
