#!/usr/bin/env bash
# Background music of a show with photos and two tracks, under a sound server of the
# journey's own with a null sink: while the music plays the server has a stream from
# the player, the extracted track lies in a private folder (mode 0700) under the run's
# TMPDIR, and once the program has ended that folder is gone. Played by the slideshow
# of a show without start page (pausing the show pauses the stream), by an encrypted
# show (one password prompt), then through the browser's music box.
source "$(dirname "$0")/lib.sh"
command -v pulseaudio >/dev/null && command -v pactl >/dev/null || {
  echo "pulseaudio and pactl are needed"
  exit 77
}
e2e_begin music

# The sound server lives in the journey's XDG_RUNTIME_DIR and HOME (set by e2e_begin);
# it is stopped before the X server goes.
pulseaudio -D --exit-idle-time=-1 --disallow-exit --log-target=file:"$E2E_SHOTS/pulse.log" ||
  e2e_fail "no sound server"
trap 'pulseaudio --kill 2>/dev/null || true; e2e_cleanup' EXIT
pactl load-module module-null-sink sink_name=e2e_null >/dev/null
pactl set-default-sink e2e_null

# Two short tracks of different pitch, and two photos.
python3 - "$E2E_WORK" <<'PY'
import math, struct, sys, wave
for name, freq in (("first.wav", 440), ("second.wav", 660)):
    with wave.open(f"{sys.argv[1]}/{name}", "wb") as w:
        w.setnchannels(1); w.setsampwidth(2); w.setframerate(22050)
        w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * freq * i / 22050)))
                               for i in range(22050 * 6)))
PY
e2e_build_show show --set 'SS_Caption=Music show' --set SS_ViewButton=true \
  --set SS_ExportButton=false "$E2E_DATA"/pictures/canon_ixus_v3.jpg \
  "$E2E_DATA"/pictures/casio_qv-7000sx_noexif.jpg "$E2E_WORK/first.wav" "$E2E_WORK/second.wav"

# The private folders that hold an extracted track, one per line.
music_folders() { find "$TMPDIR" -name 'QXSLMusic*' -printf '%h\n' 2>/dev/null | sort -u; }
# Waits until the sound server has a stream of process $1.
expect_stream() {
  local pid=$1 deadline=$((SECONDS + E2E_TIMEOUT))
  until pactl list sink-inputs 2>/dev/null | grep -q "application.process.id = \"$pid\""; do
    ((SECONDS < deadline)) || e2e_fail "no stream from the player: $(pactl list sink-inputs)"
    sleep 0.2
  done
  pactl list sink-inputs >"$E2E_SHOTS/sink-inputs.txt"
  e2e_log "the sound server plays a stream of process $pid"
}
# The track lies in one private folder of mode 0700 right under TMPDIR.
expect_private_track() {
  local folders
  folders=$(music_folders)
  [ "$(echo "$folders" | grep -c .)" -eq 1 ] || e2e_fail "extracted tracks in: '$folders'"
  [ "$(dirname "$folders")" = "$TMPDIR" ] || e2e_fail "$folders is not right under $TMPDIR"
  [ "$(stat -c %a "$folders")" = 700 ] || e2e_fail "$folders has mode $(stat -c %a "$folders")"
  ls -l "$folders" >"$E2E_SHOTS/private-folder.txt"
  [ -s "$folders/QXSLMusic.wav" ] || e2e_fail "no extracted track in $folders"
}

# The sound server's view of the streams of process $1: "yes" when paused, "no" when
# playing, nothing when it has none.
corked() { pactl list sink-inputs 2>/dev/null | awk -v want="\"$1\"" '
  /^Sink Input/ { c = "" } /Corked:/ { c = $2 } /application.process.id =/ && $3 == want { print c }'; }
# Waits until corked "$E2E_PID" says $1; fails with $2.
wait_corked() {
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until [ "$(corked "$E2E_PID")" = "$1" ]; do
    ((SECONDS < deadline)) || e2e_fail "$2"
    sleep 0.2
  done
}
# The id of a visible window of process $1 that covers the whole screen.
wait_full_screen() {
  local w deadline=$((SECONDS + E2E_TIMEOUT))
  while ((SECONDS < deadline)); do
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
      if xdotool getwindowgeometry "$w" 2>/dev/null | grep -q "Geometry: ${SCREEN_W}x${SCREEN_H}"; then
        echo "$w"
        return 0
      fi
    done
    sleep 0.1
  done
  e2e_fail "no full-screen window of process $1"
}
read -r SCREEN_W SCREEN_H < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')

# The slideshow starts the music with its first picture.
e2e_build_show autoplay --set SS_StartupPage=false --set SS_DelayTime=2 --set SS_UseEffects=false \
  --set SS_UseRepeat=true "$E2E_DATA"/pictures/canon_ixus_v3.jpg \
  "$E2E_DATA"/pictures/casio_qv-7000sx_noexif.jpg "$E2E_WORK/first.wav" "$E2E_WORK/second.wav"
e2e_start_player autoplay
expect_stream "$E2E_PID"
expect_private_track
folder=$(music_folders)
e2e_shot slideshow_music
wid=$(wait_full_screen "$E2E_PID")
wait_corked no "the stream is not playing"
# Space pauses the show and its music; Space again resumes both.
e2e_key "$wid" space
wait_corked yes "the music plays on while the show is paused"
e2e_key "$wid" space
wait_corked no "the music did not resume with the show"
e2e_key "$wid" Escape
e2e_expect_exit "$E2E_PID" 0
[ ! -e "$folder" ] || e2e_fail "$folder is still there after the slideshow ended"

# An encrypted show: the password is asked for once; the worker that extracts the track
# opens its own connection to the show with the password the prompt kept.
e2e_build_show locked --password 'open sesame' --set SS_StartupPage=false --set SS_DelayTime=2 \
  --set SS_UseEffects=false --set SS_UseRepeat=true "$E2E_DATA"/pictures/canon_ixus_v3.jpg \
  "$E2E_WORK/first.wav"
e2e_start_player locked
login=$(e2e_wait_window 'Database Login' "$E2E_PID")
xdotool windowactivate --sync "$login" 2>/dev/null || true
xdotool type --delay 20 'open sesame'
e2e_key "$login" Return
expect_stream "$E2E_PID"
expect_private_track
xdotool search --onlyvisible --name '^Database Login$' >/dev/null 2>&1 &&
  e2e_fail "the password was asked for a second time"
e2e_shot encrypted_music
wid=$(wait_full_screen "$E2E_PID")
e2e_key "$wid" Escape
e2e_expect_exit "$E2E_PID" 0
[ -z "$(music_folders)" ] || e2e_fail "tracks left behind: $(music_folders)"

# The browser plays nothing until its box is ticked.
e2e_start_player show
wid=$(e2e_wait_window 'Music show' "$E2E_PID")
[ -z "$(music_folders)" ] || e2e_fail "a track was extracted before any music was asked for"
# Browse (the second button of the start page), then tick the music box at the right
# of the status line, 150 pixels from the right edge and 171 from the top; touching the
# top edge first brings the strip with the status line in, should it have slid away.
xdotool windowactivate --sync "$wid"
xdotool mousemove --window "$wid" 203 209 click 1
wait_full_screen "$E2E_PID" >/dev/null
e2e_shot browser
xdotool mousemove $((SCREEN_W - 142)) 1
sleep 0.3
xdotool mousemove $((SCREEN_W - 142)) 179 click 1
expect_stream "$E2E_PID"
expect_private_track
folder=$(music_folders)
e2e_shot browser_music
# Closing the browser stops the music; the start page stays.
xdotool key --clearmodifiers Escape
deadline=$((SECONDS + E2E_TIMEOUT))
while pactl list sink-inputs 2>/dev/null | grep -q "application.process.id = \"$E2E_PID\""; do
  ((SECONDS < deadline)) || e2e_fail "the stream outlived the browser"
  sleep 0.2
done
wid=$(e2e_wait_window 'Music show' "$E2E_PID")
e2e_key "$wid" Escape
e2e_expect_exit "$E2E_PID" 0
[ ! -e "$folder" ] || e2e_fail "$folder is still there after the program ended"
[ -z "$(music_folders)" ] || e2e_fail "tracks left behind: $(music_folders)"
