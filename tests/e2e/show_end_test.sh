#!/usr/bin/env bash
# A show without start page and without repeat, with transition effects on, plays at
# once to its last picture and says "幻灯播放结束。"; Enter closes the box and ends the
# program.
source "$(dirname "$0")/lib.sh"
e2e_begin show_end

e2e_colour_pictures "$E2E_WORK/pics" FF0000 0000FF
e2e_build_show show --set SS_StartupPage=false --set SS_UseRepeat=false --set SS_DelayTime=1 \
  --set SS_UseEffects=true "$E2E_WORK/pics"

e2e_start_player show
box=$(e2e_wait_window '信息' "$E2E_PID")
e2e_shot end_of_show
e2e_key "$box" Return
e2e_expect_exit "$E2E_PID" 0
