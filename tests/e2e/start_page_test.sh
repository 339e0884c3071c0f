#!/usr/bin/env bash
# The start page of a built show: its title, Escape, the show file left untouched, two
# copies at once, the fixed window without a description; and players whose show is
# missing or unreadable.
source "$(dirname "$0")/lib.sh"
e2e_begin start_page

CAPTION='Quorvex 端到端'
e2e_build_show show --set "SS_Caption=$CAPTION" --set 'SS_Description=三张照片。' \
  "$E2E_DATA"/pictures/canon_ixus_v3.jpg "$E2E_DATA"/pictures/samsung_gt-i9000_orient6.jpg \
  "$E2E_DATA"/pictures/casio_qv-7000sx_noexif.jpg
before=$(sha256sum <"$E2E_WORK/show")

e2e_start_player show
first=$E2E_PID
wid=$(e2e_wait_window "$CAPTION" "$first")
e2e_shot start_page
# A second copy of the same show runs beside the first.
e2e_start_player show
second=$E2E_PID
wid2=$(e2e_wait_window "$CAPTION" "$second")
e2e_key "$wid2" Escape
e2e_expect_exit "$second" 0
e2e_key "$wid" Escape
e2e_expect_exit "$first" 0
[ "$(sha256sum <"$E2E_WORK/show")" = "$before" ] || e2e_fail "the show file changed"

# Without a description: a fixed window 301 pixels wide that the window manager offers
# no way to maximize.
e2e_build_show plain --set 'SS_Caption=Plain show' --set 'SS_Description=' \
  "$E2E_DATA"/pictures/casio_qv-7000sx_noexif.jpg
e2e_start_player plain
wid=$(e2e_wait_window 'Plain show' "$E2E_PID")
xdotool getwindowgeometry "$wid" | grep -q 'Geometry: 301x227' || e2e_fail "not 301 x 227"
actions=$(xprop -id "$wid" _NET_WM_ALLOWED_ACTIONS)
case "$actions" in
  *MAXIMIZE*) e2e_fail "a fixed start page can be maximized: $actions" ;;
  *CLOSE*) ;;
  *) e2e_fail "no allowed actions: $actions" ;;
esac
e2e_shot fixed_start_page
e2e_key "$wid" Escape
e2e_expect_exit "$E2E_PID" 0

# Nothing appended: the damaged-package box, then a failure status once it is closed.
cp "$QV_PLAYER" "$E2E_WORK/bare"
e2e_start_player bare
box=$(e2e_wait_window '错误' "$E2E_PID")
e2e_shot damaged_package
e2e_key "$box" Return
e2e_expect_exit "$E2E_PID" nonzero

# A trailer that passes its check in front of no database: the same box.
cp "$QV_PLAYER" "$E2E_WORK/unreadable"
python3 -c 'import struct,sys; sys.stdout.buffer.write(struct.pack("<ii", 4096, 4096 + 0x51584C53))' \
  >>"$E2E_WORK/unreadable"
e2e_start_player unreadable
box=$(e2e_wait_window '错误' "$E2E_PID")
e2e_key "$box" Return
e2e_expect_exit "$E2E_PID" nonzero
