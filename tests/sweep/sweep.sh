#!/usr/bin/env bash
# The damaged-show sweep: damaged copies of one good show (tests/sweep/damage.py) played
# through the real player of a build folder under its own Xvfb, like a user would:
# Play from the start page to the end of the show (or to the error box), then Browse
# and step through the pictures, Esc back and Esc out. Each case must end within its
# time, without a crash and without a sanitizer report in its log. The good show, and a
# copy of it whose one stored photo is garbled (it shows as the blank picture), must
# play to their end box and exit 0.
#
#   bash tests/sweep/sweep.sh BUILD_DIR COUNT [SEED]
#
# BUILD_DIR holds quorvex and quorvex-pack (a sanitizer build: scripts/sanitize).
# Output (logs, screenshots of failures, the cases) goes to BUILD_DIR/sweep-output.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: sweep.sh BUILD_DIR COUNT [SEED]}" && pwd)
count=${2:?usage: sweep.sh BUILD_DIR COUNT [SEED]}
seed=${3:-1}
export QV_PACK="$build/src/tools/quorvex-pack" QV_PLAYER="$build/src/tools/quorvex"
export E2E_DATA="$here/../data" E2E_OUT="$build/sweep-output"
CASE_LIMIT=${CASE_LIMIT:-90} # seconds one case may take in all
source "$here/../e2e/lib.sh"
e2e_begin sweep
E2E_TIMEOUT=30

# A short sound, so music extraction and playback run too (a null sink does in CI).
python3 - "$E2E_WORK" <<'PY'
import struct, sys, wave
with wave.open(f"{sys.argv[1]}/tone.wav", "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
    w.writeframes(b"".join(struct.pack("<h", (i * 40) % 4000 - 2000) for i in range(8000 * 2)))
PY
mkdir -p "$E2E_WORK/pics"
e2e_colour_pictures "$E2E_WORK/pics" FF0000 00FF00
cp "$E2E_DATA"/pictures/canon_ixus_v3.jpg "$E2E_WORK/pics/"
e2e_build_show good --set SS_Caption=Sweep --set SS_DelayTime=1 --set SS_UseRepeat=false \
  --set SS_UseEffects=false --set SS_StartupPage=true "$E2E_WORK/pics" "$E2E_WORK/tone.wav"

# The builder takes no undecodable picture, so one is damaged in the built show: the
# stored JPEG (stored as it is) loses everything after its first two bytes. It must
# show as the blank picture, and the show go on to its end.
python3 - "$E2E_WORK/good" "$E2E_DATA/pictures/canon_ixus_v3.jpg" "$E2E_WORK/picture" <<'PY'
import random, sys
show = bytearray(open(sys.argv[1], "rb").read())
jpeg = open(sys.argv[2], "rb").read()
at = show.find(jpeg)
assert at > 0, "the stored picture is not in the show"
rng = random.Random(1)
for i in range(at + 2, at + len(jpeg)):
    show[i] = rng.randrange(256)
open(sys.argv[3], "wb").write(show)
PY
chmod +x "$E2E_WORK/picture"

cases="$E2E_OUT/cases"
rm -rf "$cases"
python3 "$here/damage.py" "$E2E_WORK/good" "$cases" "$count" "$seed" >"$E2E_OUT/cases.txt"

# Windows of process $1, one id per line.
windows_of() { xdotool search --all --onlyvisible --pid "$1" --name '.*' 2>/dev/null || true; }
# Answers every message box of process $1 with Return; prints the titles answered.
answer_boxes() {
  local id title
  for id in $(windows_of "$1"); do
    title=$(e2e_window_title "$id")
    case "$title" in
      错误 | 信息 | 警告 | 确认)
        xdotool key --window "$id" --clearmodifiers Return 2>/dev/null || true
        echo "$title"
        ;;
    esac
  done
}
# The first window of process $1 that is not a message box.
main_window() {
  local id
  for id in $(windows_of "$1"); do
    case "$(e2e_window_title "$id")" in 错误 | 信息 | 警告 | 确认) ;; *)
      echo "$id"
      return
      ;;
    esac
  done
}

failures=0
# run_case FILE NAME STRICT: plays one show; STRICT=1 wants the end of show and status 0.
run_case() {
  local file=$1 name=$2 strict=$3 log="$E2E_OUT/$2.log" pid status win t boxes='' phase=start
  local deadline=$((SECONDS + CASE_LIMIT)) clicked_at=0 title=
  : >"$log"
  "$file" </dev/null >>"$log" 2>&1 &
  pid=$!
  E2E_PIDS+=("$pid")
  while kill -0 "$pid" 2>/dev/null; do
    if ((SECONDS >= deadline)); then
      e2e_shot "$name-hang" || true
      kill -9 "$pid" 2>/dev/null || true
      e2e_log "FAIL $name: no end within ${CASE_LIMIT}s (phase $phase)"
      failures=$((failures + 1))
      return
    fi
    t=$(answer_boxes "$pid")
    boxes+=$t
    case $phase in
      start)
        win=$(main_window "$pid")
        if [ -n "$win" ]; then
          # Laid out and painted before the click (the start page's buttons move with
          # what the settings say, so a damaged record may put another one there).
          sleep 1.5
          title=$(e2e_window_title "$win" || true)
          e2e_click "$win" 50 209 2>/dev/null || true # 播放 (Play)
          phase=play
          clicked_at=$SECONDS
        fi
        ;;
      play)
        # The end box answered and only the start page left: on to the browser.
        if [[ "$t" == *信息* ]] || { ((SECONDS - clicked_at > 25)) && [ -n "$(main_window "$pid")" ]; }; then
          sleep 1
          win=$(main_window "$pid")
          if [ -n "$win" ] && [ "$(windows_of "$pid" | wc -l)" -eq 1 ]; then
            e2e_click "$win" 143 209 2>/dev/null || true # 浏览 (Browse)
            sleep 2
            phase=browse
          fi
        fi
        ;;
      browse)
        win=$(xdotool getactivewindow 2>/dev/null || true)
        for key in Right Right Right Right Right End Home Left; do
          [ -n "$win" ] && xdotool key --window "$win" --clearmodifiers "$key" 2>/dev/null || true
          sleep 0.4
          boxes+=$(answer_boxes "$pid")
        done
        [ -n "$win" ] && xdotool key --window "$win" --clearmodifiers Escape 2>/dev/null || true
        sleep 1
        phase=leave
        ;;
      leave)
        # One Esc, then time to end: a key typed into a window that is going may reach
        # whatever has the focus next (the next case's start page).
        win=$(main_window "$pid")
        [ -n "$win" ] && xdotool key --window "$win" --clearmodifiers Escape 2>/dev/null || true
        for _ in 1 2 3 4 5 6 7 8 9 10; do
          kill -0 "$pid" 2>/dev/null || break
          sleep 0.5
        done
        ;;
    esac
    sleep 0.2
  done
  status=0
  wait "$pid" || status=$?
  # Keys typed into a window that went away mid-press stay down in the X server and
  # would repeat into the next show: release them all.
  xdotool keyup Escape Return Right Left End Home 2>/dev/null || true
  sleep 1
  local bad=''
  if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|WARNING: ThreadSanitizer' "$log"; then
    bad="sanitizer report"
  elif ((status >= 128)); then
    bad="killed by signal $((status - 128))"
  elif [ "$strict" = 1 ] && { ((status != 0)) || [[ "$boxes" != *信息* ]]; }; then
    bad="did not play to its end (status $status, boxes: ${boxes:-none})"
  fi
  if [ -n "$bad" ]; then
    e2e_log "FAIL $name: $bad; log $log"
    sed -n '1,40p' "$log" >&2
    failures=$((failures + 1))
  else
    e2e_log "ok $name: status $status, reached $phase, first window '$title', boxes: ${boxes:-none}"
  fi
}

run_case "$E2E_WORK/good" good 1
run_case "$E2E_WORK/picture" picture 1
while IFS=$'\t' read -r name what; do
  e2e_log "$name: $what"
  run_case "$cases/$name" "$name" 0
done <"$E2E_OUT/cases.txt"
e2e_log "sweep: $((count + 2)) shows, $failures failed"
((failures == 0))
