#!/usr/bin/env bash
# The slideshow's caption on a real screen: a show with the builder's default caption
# (file name and capture date, white with a soft shadow, 10 pixels in from the
# picture's bottom-right corner) against the same show without a caption.
source "$(dirname "$0")/lib.sh"
e2e_begin caption

PHOTO="$E2E_DATA"/pictures/canon_ixus_v3.jpg  # 614 x 460, centred on the 1280 x 800 screen
COMMON=(--set SS_StartupPage=false --set SS_DelayTime=60 --set SS_UseEffects=false)
e2e_build_show with "${COMMON[@]}" "$PHOTO"
e2e_build_show without "${COMMON[@]}" --set SS_UseText=false "$PHOTO"

# The bottom-right corner of the picture, 320 x 40 pixels, as one "r g b" line per pixel.
corner() {
  /usr/bin/import -window root -crop 320x40+$((333 + 614 - 320))+$((170 + 460 - 40)) -depth 8 txt:- |
    awk -F'[(),]' 'NR > 1 { print $3, $4, $5 }' >"$E2E_WORK/$1.txt"
}

shoot() {
  e2e_start_player "$1"
  sleep 3
  kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the $1 show ended at once"
  e2e_shot "$1"
  corner "$1"
  xdotool key Escape
  e2e_expect_exit "$E2E_PID" 0
}

shoot with
shoot without
# Pixels the caption turned near-white (the text) and pixels it made darker by more
# than 20 levels in every channel (the shadow).
read -r white dark < <(paste -d' ' "$E2E_WORK/with.txt" "$E2E_WORK/without.txt" | awk '{
  if ($1 > 240 && $2 > 240 && $3 > 240 && !($4 > 240 && $5 > 240 && $6 > 240)) w++
  if ($4 - $1 > 20 && $5 - $2 > 20 && $6 - $3 > 20) d++
} END { print w + 0, d + 0 }')
e2e_log "bottom right: $white pixels turned white, $dark darkened"
((white > 150)) || e2e_fail "no white caption text ($white pixels)"
((dark > 50)) || e2e_fail "no caption shadow ($dark pixels)"
