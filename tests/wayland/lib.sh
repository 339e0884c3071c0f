# Helpers for journeys of the real player as a native Wayland client, under a headless
# compositor of its own (no display, no input devices, no GPU). A journey sources this
# file (which brings tests/e2e/lib.sh: building shows, starting the player, waiting for
# its end) and starts one compositor:
#
#   source "$(dirname "$0")/lib.sh"
#   wl_begin plays_at_once weston     # or: sway (it offers the idle inhibitor)
#   e2e_build_show show --set SS_StartupPage=false ...
#   e2e_start_player show
#   wl_wait_platform wayland          # the player's log names the platform it started on
#   wl_shot first                     # the whole output, at its pixel size
#
# weston runs with its headless back end at output scale 2, with its screenshooter
# enabled (--debug); sway (wlroots' headless back end, scale 2) refuses to run as root
# and runs as the user "nobody"; its screenshots come from grim. The player logs its
# platform and device pixel ratio through QT_LOGGING_RULES.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

# Output size in logical pixels; the screenshots are twice that. Small, so that a
# screenshot and its reading stay quick on a busy machine.
WL_WIDTH=640
WL_HEIGHT=400

wl_begin() {
  E2E_NAME=$1
  WL_COMPOSITOR=$2
  E2E_SHOTS="$E2E_OUT/$E2E_NAME"
  rm -rf "$E2E_SHOTS"
  mkdir -p "$E2E_SHOTS"
  E2E_WORK=$(mktemp -d)
  chmod 755 "$E2E_WORK"
  trap e2e_cleanup EXIT
  mkdir -p "$E2E_WORK/home" "$E2E_WORK/xdg" "$E2E_WORK/tmp" "$E2E_WORK/wl"
  chmod 700 "$E2E_WORK/xdg" "$E2E_WORK/wl"
  export HOME="$E2E_WORK/home" XDG_RUNTIME_DIR="$E2E_WORK/xdg" TMPDIR="$E2E_WORK/tmp"
  unset DISPLAY WAYLAND_DISPLAY XDG_SESSION_TYPE
  export LC_ALL=C.UTF-8
  export QT_LOGGING_RULES="quorvex.startup.info=true"
  local socket
  case $WL_COMPOSITOR in
    weston)
      (cd "$E2E_WORK/wl" && XDG_RUNTIME_DIR="$E2E_WORK/wl" exec weston \
        --backend=headless-backend.so --use-pixman --socket=wl-test --idle-time=0 \
        --width=$WL_WIDTH --height=$WL_HEIGHT --scale=2 --debug) >"$E2E_SHOTS/weston.log" 2>&1 &
      E2E_PIDS+=($!)
      socket="$E2E_WORK/wl/wl-test"
      ;;
    sway)
      chown nobody:nogroup "$E2E_WORK/wl"
      printf 'xwayland disable\noutput HEADLESS-1 resolution %dx%d scale 2\n' \
        $((WL_WIDTH * 2)) $((WL_HEIGHT * 2)) >"$E2E_WORK/sway.conf"
      chmod 644 "$E2E_WORK/sway.conf"
      setpriv --reuid=nobody --regid=nogroup --clear-groups env -i PATH=/usr/bin:/bin \
        XDG_RUNTIME_DIR="$E2E_WORK/wl" HOME="$E2E_WORK/wl" WLR_BACKENDS=headless \
        WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 \
        sway -c "$E2E_WORK/sway.conf" >"$E2E_SHOTS/sway.log" 2>&1 &
      E2E_PIDS+=($!)
      socket=""
      ;;
    *) e2e_fail "unknown compositor $WL_COMPOSITOR" ;;
  esac
  local n=0
  while :; do
    [ -n "$socket" ] || socket=$(ls "$E2E_WORK"/wl/wayland-[0-9] 2>/dev/null | head -n1 || true)
    [ -n "$socket" ] && [ -S "$socket" ] && break
    sleep 0.1
    n=$((n + 1))
    [ $n -lt 100 ] || e2e_fail "$WL_COMPOSITOR did not start"
  done
  # An absolute path: the clients keep a runtime folder of their own.
  export WAYLAND_DISPLAY=$socket
  e2e_log "$E2E_NAME under $WL_COMPOSITOR at $WAYLAND_DISPLAY"
}

# wl_shot NAME: the whole output as $E2E_SHOTS/NAME.png, at its pixel size.
wl_shot() {
  local out="$E2E_SHOTS/$1.png"
  case $WL_COMPOSITOR in
    weston)
      local dir
      dir=$(mktemp -d)
      (cd "$dir" && timeout 10 weston-screenshooter) >/dev/null 2>&1 || { rm -rf "$dir"; return 1; }
      mv "$dir"/wayland-screenshot-*.png "$out"
      rm -rf "$dir"
      ;;
    sway) timeout 10 grim "$out" ;;
  esac
}
# The e2e helpers' screenshots: from the compositor in a Wayland journey, from the X
# server otherwise.
eval "$(declare -f e2e_shot | sed '1s/^e2e_shot/e2e_x_shot/')"
e2e_shot() {
  if [ -n "${WL_COMPOSITOR:-}" ]; then wl_shot "$1" || true; else e2e_x_shot "$1"; fi
}

# wl_load SHOT: decodes a screenshot once into raw RGB (SHOT.rgb, WL_SHOT_W pixels a
# row), which the readers below take their pixels from.
wl_load() {
  local png="$E2E_SHOTS/$1.png"
  WL_SHOT_W=$(/usr/bin/identify -format '%w' "$png")
  /usr/bin/convert "$png" -depth 8 "rgb:$E2E_SHOTS/$1.rgb"
}

# wl_row SHOT X Y LENGTH: LENGTH pixels of a row of a loaded screenshot, one RRGGBB a line.
wl_row() {
  dd if="$E2E_SHOTS/$1.rgb" bs=1 skip=$((3 * ($3 * WL_SHOT_W + $2))) count=$((3 * $4)) 2>/dev/null |
    od -An -v -tx1 | tr -s ' \n' ' ' | xargs -n3 | tr -d ' ' | tr a-f A-F
}

# wl_pixel SHOT X Y: one pixel of a loaded screenshot as RRGGBB.
wl_pixel() { wl_row "$1" "$2" "$3" 1; }

# wl_count SHOT RRGGBB: how many pixels of a loaded screenshot have exactly that colour.
wl_count() {
  od -An -v -tx1 -w3 "$E2E_SHOTS/$1.rgb" | tr -d ' ' | grep -c -i "^$2\$" || true
}

# wl_count_near SHOT R G B: how many pixels of a loaded screenshot are within 16 of that
# colour in each channel (a picture that went through JPEG or scaling).
wl_count_near() {
  od -An -v -tu1 -w3 "$E2E_SHOTS/$1.rgb" | awk -v r="$2" -v g="$3" -v b="$4" '
    function near(x, y) { return x - y < 16 && y - x < 16 }
    near($1, r) && near($2, g) && near($3, b) { n++ }
    END { print n + 0 }'
}

# wl_sharpness SHOT X Y LENGTH: the percentage of neighbouring pixels along a row that
# differ by more than half the range: 100 for 1-pixel stripes drawn one to one, near 0
# when they were scaled (and so blurred to grey) on the way.
wl_sharpness() {
  dd if="$E2E_SHOTS/$1.rgb" bs=1 skip=$((3 * ($3 * WL_SHOT_W + $2))) count=$((3 * $4)) 2>/dev/null |
    od -An -v -tu1 -w3 | awk '{ v = $1 }
    NR > 1 { d = v - prev; if (d < 0) d = -d; if (d > 127) n++; m++ }
    { prev = v }
    END { printf "%d\n", m ? 100 * n / m : 0 }'
}

# wl_key KEY: presses and releases one key (an xkb name) on the focused window through
# the compositor's virtual keyboard (sway), staying a moment so that the key reaches the
# window before the virtual keyboard goes.
wl_key() {
  timeout 5 wtype -s 100 -k "$1" -s 300
}

# wl_wait_platform NAME: waits until the player's log names the platform it started on,
# and fails when it is another one.
wl_wait_platform() {
  local want=$1 deadline=$((SECONDS + E2E_TIMEOUT)) line
  while ((SECONDS < deadline)); do
    line=$(grep -a -m1 'quorvex.startup: platform' "$E2E_SHOTS/player.log" 2>/dev/null || true)
    [ -z "$line" ] || break
    sleep 0.1
  done
  [ -n "$line" ] || e2e_fail "the player did not say which platform it started on"
  e2e_log "$line"
  [[ $line == *"platform $want "* ]] || e2e_fail "the player started on another platform: $line"
}
