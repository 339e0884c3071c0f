#!/usr/bin/env bash
# Pan and zoom on a real screen and in the video: a show built with --motion gentle keeps
# moving its picture while a slide stands (two screenshots a second apart differ inside
# the picture, away from the caption), the same pictures without motion stand still
# (identical screenshots), and the moving show made into a video is H.264 of the show's
# length whose frames a second apart differ too.
source "$(dirname "$0")/lib.sh"
e2e_begin motion
E2E_TIMEOUT=60

# Three photos, the first 614 x 460 centred on the 1280 x 800 screen (it starts at
# 333, 170); 8 s a slide so no step comes during the check; captions on; cross-fades of
# 1.5 s, the first slide coming in with one.
P="$E2E_DATA"/pictures
PHOTOS=("$P"/canon_ixus_v3.jpg "$P"/canon_powershot_s330_comment.jpg "$P"/fujifilm_finepix_s2pro_iso0.jpg)
COMMON=(--set SS_StartupPage=false --set SS_DelayTime=8 --set SS_UseText=true
  --set SS_UseEffects=true --set SS_EffectList=1 --set SS_TransitionalTime=0 --set SS_UseRepeat=false)
e2e_build_show moving --motion gentle "${COMMON[@]}" "${PHOTOS[@]}"
e2e_build_show still --motion off "${COMMON[@]}" "${PHOTOS[@]}"

# How many pixels differ between two images (ImageMagick's absolute error count), by
# more than FUZZ (a percentage; none by default).
differing() {
  local n
  n=$(/usr/bin/compare -metric AE -fuzz "${FUZZ:-0}%" "$1" "$2" null: 2>&1 >/dev/null || true)
  [[ "$n" =~ ^[0-9]+$ ]] || e2e_fail "compare $1 $2: $n"
  echo "$n"
}

# The middle of the first picture, well above its caption (bottom right), 300 x 200.
CENTRE=300x200+490+300

# Two screenshots a second apart, after the first cross-fade is over; sets CHANGED to
# the pixels that differ in the middle of the picture and CHANGED_ALL on the whole screen.
two_shots() {
  local name=$1
  e2e_start_player "$name"
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until [ -n "$(xdotool search --onlyvisible --pid "$E2E_PID" 2>/dev/null)" ]; do
    ((SECONDS < deadline)) || e2e_fail "no slideshow window"
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the $name show ended at once"
    sleep 0.1
  done
  sleep 3  # the cross-fade of 1.5 s and the first paints
  e2e_shot "$name-1"
  sleep 0.7  # with the 0.3 s e2e_shot waits: a second after the first shot
  e2e_shot "$name-2"
  for i in 1 2; do
    /usr/bin/convert "$E2E_SHOTS/$name-$i.png" -crop "$CENTRE" +repage "$E2E_WORK/$name-$i-centre.png"
  done
  CHANGED=$(differing "$E2E_WORK/$name-1-centre.png" "$E2E_WORK/$name-2-centre.png")
  CHANGED_ALL=$(differing "$E2E_SHOTS/$name-1.png" "$E2E_SHOTS/$name-2.png")
  e2e_log "$name show, a second apart: $CHANGED pixels differ in the picture's middle, $CHANGED_ALL on the screen"
  xdotool key Escape
  e2e_expect_exit "$E2E_PID" 0
}

two_shots moving
((CHANGED > 300 * 200 / 10)) || e2e_fail "the moving picture stood still ($CHANGED of 60000 pixels changed)"
two_shots still
((CHANGED_ALL == 0)) || e2e_fail "the still show changed $CHANGED_ALL pixels in a second"

# The moving show as a 720p video: H.264, the show's length (three slides of 8 s).
"$QV_PACK" video "$E2E_WORK/moving" --out "$E2E_WORK/moving.mp4" --size 720p \
  >"$E2E_SHOTS/video.log" 2>&1 || e2e_fail "video export failed: $(tail -3 "$E2E_SHOTS/video.log")"
facts=$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height,r_frame_rate \
  -show_entries format=duration -of default=nw=1 "$E2E_WORK/moving.mp4")
e2e_log "the video: ${facts//$'\n'/ }"
grep -qx 'codec_name=h264' <<<"$facts" || e2e_fail "not H.264: $facts"
grep -qx 'height=720' <<<"$facts" || e2e_fail "not 720 lines high: $facts"
seconds=$(sed -n 's/^duration=\([0-9]*\).*/\1/p' <<<"$facts")
((seconds >= 22 && seconds <= 27)) || e2e_fail "not about 24 seconds long: $facts"

# Two frames a second apart in the middle of the first slide (3 s and 4 s at 30 frames a
# second) differ in the middle of the picture, by more than the encoder's noise.
ffmpeg -v error -i "$E2E_WORK/moving.mp4" -vf 'select=eq(n\,90)+eq(n\,120)' -vsync vfr \
  "$E2E_SHOTS/video-%d.png" || e2e_fail "ffmpeg could not take the frames"
[ -s "$E2E_SHOTS/video-2.png" ] || e2e_fail "no frames at 3 s and 4 s"
for i in 1 2; do
  /usr/bin/convert "$E2E_SHOTS/video-$i.png" -gravity center -crop 300x200+0+0 +repage \
    "$E2E_WORK/video-$i-centre.png"
done
n=$(FUZZ=3 differing "$E2E_WORK/video-1-centre.png" "$E2E_WORK/video-2-centre.png")
e2e_log "video frames 3 s and 4 s: $n pixels differ in the middle"
((n > 300 * 200 / 10)) || e2e_fail "the video's picture stood still ($n of 60000 pixels changed)"
