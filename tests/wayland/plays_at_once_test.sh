#!/usr/bin/env bash
# A show that plays at once, as a native Wayland client under weston at output scale 2:
# the full-screen slideshow covers the whole output in the show's background colour,
# steps through its pictures with transitions and its caption, and draws a picture of
# 1-pixel stripes one to one in device pixels (sharp, not stretched from scale 1).
source "$(dirname "$0")/lib.sh"
wl_begin plays_at_once weston

pics="$E2E_WORK/pictures"
mkdir -p "$pics"
# 1-pixel vertical stripes at the output's pixel size, then two pure colours.
/usr/bin/convert xc:black xc:white +append -write mpr:pair +delete \
  -size $((WL_WIDTH * 2))x$((WL_HEIGHT * 2)) tile:mpr:pair "$pics/1-stripes.png"
/usr/bin/convert -size 320x240 xc:'#FF0000' "$pics/2-red.png"
/usr/bin/convert -size 320x240 xc:'#0000FF' "$pics/3-blue.png"
# Background magenta (colours are stored 0x00BBGGRR), the caption on yellow at the top.
e2e_build_show show --set SS_StartupPage=false --set SS_DelayTime=6 --set SS_UseEffects=true \
  --set SS_TransitionalTime=1 --set SS_EffectList=1 --set SS_UseRepeat=true \
  --set SS_BColor=16711935 --set SS_UseText=true --set 'SS_Text=Wayland' \
  --set SS_TextBackground=true --set SS_TextBackgroundColor=65535 --set SS_TextPosition=0 \
  --set SS_TextTrans=100 "$pics"/1-stripes.png "$pics"/2-red.png "$pics"/3-blue.png
e2e_start_player show
wl_wait_platform wayland
grep -q 'device pixel ratio 2' "$E2E_SHOTS/player.log" || e2e_fail "the player does not draw at scale 2"

# Screenshots until every picture has shown (the show repeats); what each one holds is
# noted.
w=$((WL_WIDTH * 2)) h=$((WL_HEIGHT * 2))
sharp=0 red=0 blue=0 caption=0 covered=0 i=0 deadline=$((SECONDS + 80))
while ((SECONDS < deadline)) && ((sharp == 0 || red == 0 || blue == 0 || caption == 0 || covered == 0)); do
  i=$((i + 1))
  wl_shot "shot-$i" && wl_load "shot-$i" || continue
  centre=$(wl_pixel "shot-$i" $((w / 2)) $((h / 2)))
  corner=$(wl_pixel "shot-$i" 4 $((h - 4)))
  s=$(wl_sharpness "shot-$i" 100 $((h * 3 / 4)) 400)
  yellow=$(wl_count "shot-$i" FFFF00)
  e2e_log "shot $i: centre $centre, corner $corner, stripes ${s}% sharp, $yellow caption pixels"
  ((s < 95)) || sharp=$i
  [ "$centre" != FF0000 ] || red=$i
  [ "$centre" != 0000FF ] || blue=$i
  [ "${yellow:-0}" -lt 100 ] || caption=$i
  # A colour picture is smaller than the output: the rest is the show's background.
  if [ "$centre" = FF0000 ] || [ "$centre" = 0000FF ]; then [ "$corner" != FF00FF ] || covered=$i; fi
done
((sharp > 0)) || e2e_fail "the stripes were never drawn one to one (blurred: not at the device pixel ratio)"
((red > 0 && blue > 0)) || e2e_fail "the slideshow did not step through its pictures"
((covered > 0)) || e2e_fail "the slideshow window did not cover the output in the background colour"
((caption > 0)) || e2e_fail "no caption was seen"
e2e_log "sharp in shot $sharp, red in $red, blue in $blue, caption in $caption"
kill "$E2E_PID"
