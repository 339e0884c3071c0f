#!/usr/bin/env bash
# Two copies of one show play at the same time, each full screen and changing its
# pictures; the show file's bytes never change.
source "$(dirname "$0")/lib.sh"
e2e_begin two_copies

e2e_colour_pictures "$E2E_WORK/pics" FF0000 00FF00 0000FF
e2e_build_show show --set SS_StartupPage=false --set SS_DelayTime=1 --set SS_UseEffects=false \
  --set SS_UseRepeat=true --set SS_UseText=false "$E2E_WORK/pics"
before=$(sha256sum <"$E2E_WORK/show")

e2e_start_player show
first=$E2E_PID
e2e_start_player show
second=$E2E_PID
for pid in "$first" "$second"; do
  deadline=$((SECONDS + E2E_TIMEOUT))
  until (($(e2e_window_count "$pid") >= 1)); do
    kill -0 "$pid" 2>/dev/null || e2e_fail "copy $pid ended: $(cat "$E2E_SHOTS/player.log")"
    ((SECONDS < deadline)) || e2e_fail "copy $pid shows no window"
    sleep 0.2
  done
done
# The copy on top keeps changing its pictures while the other plays beneath it.
n=$(e2e_changes 4 640 400)
((n >= 2)) || e2e_fail "only $n picture changes in 4 s with two copies running"
e2e_shot two_copies
# Raise the first copy: it plays too.
xdotool windowactivate --sync "$(xdotool search --all --onlyvisible --pid "$first" --name '.*' | tail -n1)" 2>/dev/null || true
n=$(e2e_changes 4 640 400)
((n >= 2)) || e2e_fail "the first copy did not play"
for pid in "$second" "$first"; do
  e2e_key "$(xdotool search --all --onlyvisible --pid "$pid" --name '.*' | tail -n1)" Escape
  e2e_expect_exit "$pid" 0
done
[ "$(sha256sum <"$E2E_WORK/show")" = "$before" ] || e2e_fail "the show file changed"
