#!/usr/bin/env bash
# A portable show on a foreign system: a minimal Debian (debootstrap minbase plus only the
# X client libraries, GL dispatch, fontconfig, glib, dbus and the Pulse client; no Qt, no
# picture or sound libraries, no CJK font), the show started as an ordinary user under
# Xvfb. Its start page is painted with readable Chinese button texts (OCR), Play shows
# the slideshow picture, the music track gives a stream on the test's null sink, and a
# second start reuses the unpacked runtime.
#   minimal_system_test.sh SUITE     (bookworm, trixie; needs root for chroot and mounts)
# Environment as for the journeys (QV_PACK, QV_PLAYER = the portable runtime, E2E_DATA,
# E2E_OUT).
set -euo pipefail
suite=${1:?suite}
here=$(cd "$(dirname "$0")" && pwd)
# Everything runs in a private mount namespace: the mounts into the cached system vanish
# with it, and the system itself is never written to.
if [ -z "${QV_IN_MOUNT_NS:-}" ]; then
  exec unshare -m env QV_IN_MOUNT_NS=1 bash "$0" "$@"
fi
mount --make-rprivate /
root=$(bash "$here/make_root.sh" "$suite")
QV_SHOW_KIND=portable
source "$here/../e2e/lib.sh"
e2e_begin "portable_$suite"

CAPTION="Portable $suite"
e2e_colour_pictures "$E2E_WORK/pics" FF0000
tracks=("$E2E_DATA"/audio/jfk_vbr.mp3)
e2e_build_show show --set "SS_Caption=$CAPTION" --set SS_DelayTime=30 --set SS_UseEffects=false \
  --set SS_UseText=false --thumbnail "$E2E_DATA"/pictures/canon_ixus_v3.jpg "$E2E_WORK/pics" \
  "${tracks[@]}"

# The system's home and temporary folders are fresh memory file systems; /proc, /dev and
# the X server's socket come from the host.
mount -t tmpfs -o mode=755 tmpfs "$root/home/viewer"
chown 4242:4242 "$root/home/viewer"
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
mount --bind /proc "$root/proc"
mount --bind /dev "$root/dev"
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
install -o 4242 -g 4242 -m 755 "$E2E_WORK/show" "$root/home/viewer/show"

# A sound server of the journey's own with a null sink, reachable from inside through a
# socket that takes anonymous clients.
pulse=()
if command -v pulseaudio >/dev/null && command -v pactl >/dev/null &&
  pulseaudio -D --exit-idle-time=-1 --disallow-exit --log-target=file:"$E2E_SHOTS/pulse.log"; then
  trap 'pulseaudio --kill 2>/dev/null || true; e2e_cleanup' EXIT
  pactl load-module module-null-sink sink_name=portable_null >/dev/null
  pactl set-default-sink portable_null
  mkdir -p "$E2E_WORK/pulse" "$root/run/qvpulse"
  chmod 755 "$E2E_WORK" "$E2E_WORK/pulse"
  if pactl load-module module-native-protocol-unix auth-anonymous=1 \
    socket="$E2E_WORK/pulse/native" >/dev/null; then
    mount --bind "$E2E_WORK/pulse" "$root/run/qvpulse"
    pulse=(PULSE_SERVER=unix:/run/qvpulse/native)
  fi
fi
cleanup_pulse() { :; }

start_show() {
  chroot --userspec=4242:4242 "$root" env -i HOME=/home/viewer DISPLAY="$DISPLAY" \
    PATH=/usr/bin:/bin LANG=C.UTF-8 QUORVEX_LAUNCHER_DEBUG=1 "${pulse[@]}" /home/viewer/show \
    >>"$E2E_SHOTS/player-$1.log" 2>&1 &
  E2E_PID=$!
  E2E_PIDS+=($E2E_PID)
}

# First start: unpacks, then the start page with its three Chinese buttons.
t0=$(date +%s%N)
start_show first
wid=$(e2e_wait_window "$CAPTION" "$E2E_PID")
e2e_log "first start: window after $((($(date +%s%N) - t0) / 1000000)) ms"
grep -q unpacking "$E2E_SHOTS/player-first.log" || e2e_fail "the first start did not unpack"
e2e_shot start_page
# The row of buttons: the bottom 34 pixels of the window's inside.
geo=$(xwininfo -id "$wid")
X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geo")
Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geo")
WIDTH=$(awk '/Width:/ {print $2}' <<<"$geo")
HEIGHT=$(awk '/Height:/ {print $2}' <<<"$geo")
text=$(/usr/bin/convert "$E2E_SHOTS/start_page.png" -crop "${WIDTH}x34+${X}+$((Y + HEIGHT - 34))" \
  +repage -colorspace Gray -scale 400% png:- | tesseract - - --psm 6 -l chi_sim 2>/dev/null | tr -d '[:space:]')
echo "$text" >"$E2E_SHOTS/start_page.txt"
for button in 播放 浏览 导出; do
  [[ $text == *"$button"* ]] || e2e_fail "the start page button '$button' is not readable: '$text'"
done

# Play: the slideshow shows the red picture full screen, with its music on the null sink.
e2e_click "$wid" 50 209 # 播放 (Play)
deadline=$((SECONDS + E2E_TIMEOUT))
until [ "$(e2e_pixel 640 400)" = FF0000 ]; do
  ((SECONDS < deadline)) || e2e_fail "no slideshow picture after Play (pixel $(e2e_pixel 640 400))"
  sleep 0.2
done
e2e_shot slideshow
if ((${#pulse[@]})); then
  deadline=$((SECONDS + E2E_TIMEOUT))
  until pactl list sink-inputs 2>/dev/null | grep -q 'application.process.binary = "quorvex"'; do
    ((SECONDS < deadline)) || { cleanup_pulse; e2e_fail "no sound stream from the show"; }
    sleep 0.2
  done
  pactl list sink-inputs >"$E2E_SHOTS/sink-inputs.txt"
  e2e_log "the music track plays on the null sink"
else
  e2e_log "no sound server: the music check is skipped"
fi
xdotool key --clearmodifiers Escape
e2e_key "$wid" Escape
e2e_expect_exit "$E2E_PID" 0
cleanup_pulse

# Second start: the cache is checked and used as it is.
entry=$(ls -d "$root"/home/viewer/.cache/quorvex/*/ | head -n1)
before=$(stat -c %i "$entry")
t0=$(date +%s%N)
start_show second
wid=$(e2e_wait_window "$CAPTION" "$E2E_PID")
e2e_log "second start: window after $((($(date +%s%N) - t0) / 1000000)) ms"
! grep -q unpacking "$E2E_SHOTS/player-second.log" || e2e_fail "the second start unpacked again"
[ "$(stat -c %i "$entry")" = "$before" ] || e2e_fail "the second start replaced the cache"
e2e_key "$wid" Escape
e2e_expect_exit "$E2E_PID" 0

# Nothing was written into the home folder but the cache. (The host's own libraries keep
# what they keep for every program: fontconfig a font cache in ~/.cache/fontconfig on a
# system without system font caches, as this minimal one without fc-cache; the Pulse
# client its cookie in ~/.config/pulse. Those are the host's, not the show's.)
others=$(cd "$root/home/viewer" && find . -mindepth 1 -not -path './.cache' -not -path './.cache/quorvex' \
  -not -path './.cache/quorvex/*' -not -path './.cache/fontconfig' -not -path './.cache/fontconfig/*' \
  -not -path './.config' -not -path './.config/pulse' -not -path './.config/pulse/*' -not -path './show')
[ -z "$others" ] || e2e_fail "written outside the cache: $others"
e2e_log "portable show on $suite: OK"
