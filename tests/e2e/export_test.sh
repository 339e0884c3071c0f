#!/usr/bin/env bash
# Export through the real folder dialog: into a new folder made with the dialog's own
# new-folder button, every stored file is written with its stored time; a second export
# into the same folder asks before overwriting, and "否(&N)" keeps the file there while
# "全部是(&A)" replaces it and the rest.
source "$(dirname "$0")/lib.sh"
e2e_begin export

mkdir -p "$E2E_WORK/in"
cp "$E2E_DATA"/pictures/canon_ixus_v3.jpg "$E2E_DATA"/pictures/casio_qv-7000sx_noexif.jpg \
  "$E2E_DATA"/pictures/samsung_gt-i9000_orient6.jpg "$E2E_WORK/in/"
touch -d '2009-06-01 12:34:56' "$E2E_WORK/in/"*
e2e_build_show show --set 'SS_Caption=Export journey' "$E2E_WORK/in"
# The file manager the finished export opens: a stand-in that notes the folder, and the
# variables a portable show's launcher sets for the bundle, which it must see as the show
# was started with them (the test command may set some of them itself), never the
# bundle's.
bundle_vars='^(QUORVEX_|GST_PLUGIN|GST_REGISTRY|MAGICK_|QT_QPA_PLATFORM=)'
env | grep -E "$bundle_vars" | sort >"$E2E_WORK/host-env" || true
mkdir -p "$E2E_WORK/bin"
printf '#!/bin/sh\nenv | grep -E "%s" | sort >"%s/bundle-env"\necho "$@" >>"%s/opened"\n' \
  "$bundle_vars" "$E2E_WORK" "$E2E_WORK" >"$E2E_WORK/bin/xdg-open"
chmod +x "$E2E_WORK/bin/xdg-open"
export PATH="$E2E_WORK/bin:$PATH"

TITLE='所有文件将被复制到选定的文件夹！'
# The dialog opens in the home folder (there is no Desktop folder); the export goes into
# a new folder made with the dialog's own button inside "shows", beside an older one.
PARENT="$HOME/shows"
OUT="$PARENT/Export 1"
mkdir -p "$PARENT/older"

# open_dialog NAME: the start page's 导出 (Export); the folder dialog's window id.
open_dialog() {
  e2e_click "$page" 240 209
  dialog=$(e2e_wait_window "$TITLE" "$E2E_PID")
  e2e_shot "folder_dialog_$1"
  xdotool windowactivate --sync "$dialog" 2>/dev/null || true
}

# export_into_new_folder: in Qt's own folder dialog (at its default size), a double
# click on "shows", the first row of the list; the new-folder button, fourth from the
# right in the row beside "Look in"; the name typed over "New Folder"; then Choose.
export_into_new_folder() {
  open_dialog first
  local width
  width=$(xdotool getwindowgeometry --shell "$dialog" | sed -n 's/^WIDTH=//p')
  xdotool mousemove --window "$dialog" 149 70 click --repeat 2 --delay 80 1
  sleep 0.6
  e2e_shot in_parent
  xdotool mousemove --window "$dialog" $((width - 79)) 22 click 1
  sleep 0.6
  [ -d "$PARENT/New Folder" ] || e2e_fail "the new-folder button made no folder in $PARENT"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 10 "$(basename "$OUT")"
  xdotool key --clearmodifiers Return
  sleep 0.6
  e2e_shot new_folder_named
  [ -d "$OUT" ] && [ ! -e "$PARENT/New Folder" ] || e2e_fail "the new folder was not renamed"
  [ -z "$(ls -A "$OUT")" ] || e2e_fail "the new folder is not empty"
  xdotool key --clearmodifiers alt+c # Choose
}

# export_into_typed: the existing folder's path typed into the dialog.
export_into_typed() {
  open_dialog "$1"
  xdotool key --clearmodifiers ctrl+a BackSpace
  xdotool type --delay 10 "$OUT"
  xdotool key --clearmodifiers Return
  sleep 0.5
  # A completion list may have taken the first Enter.
  if xdotool search --onlyvisible --name "^$TITLE\$" >/dev/null 2>&1; then
    xdotool key --clearmodifiers Return
  fi
}

e2e_start_player show
page=$(e2e_wait_window 'Export journey' "$E2E_PID")
export_into_new_folder
box=$(e2e_wait_window '信息' "$E2E_PID")
e2e_shot done_first
e2e_key "$box" Return
# The file manager is started in the background: give it a moment.
for _ in $(seq 50); do grep -q "shows/Export" "$E2E_WORK/opened" 2>/dev/null && break; sleep 0.1; done
grep -q "shows/Export" "$E2E_WORK/opened" 2>/dev/null ||
  e2e_fail "the new folder was not opened: $(cat "$E2E_WORK/opened" 2>/dev/null)"
cmp -s "$E2E_WORK/host-env" "$E2E_WORK/bundle-env" ||
  e2e_fail "the file manager got the bundle's environment: $(diff "$E2E_WORK/host-env" "$E2E_WORK/bundle-env")"
[ "$(ls -A "$OUT" | wc -l)" = 3 ] || e2e_fail "not just the three stored files in $OUT"
[ -z "$(ls -A "$PARENT/older")" ] || e2e_fail "files written into the older folder"
for f in canon_ixus_v3.jpg casio_qv-7000sx_noexif.jpg samsung_gt-i9000_orient6.jpg; do
  cmp -s "$E2E_WORK/in/$f" "$OUT/$f" || e2e_fail "$f not exported as stored"
  [ "$(stat -c %Y "$OUT/$f")" = "$(stat -c %Y "$E2E_WORK/in/$f")" ] ||
    e2e_fail "$f lost its stored time: $(stat -c %y "$OUT/$f")"
done

# Again into the same folder: "否(&N)" for the first file, "全部是(&A)" for the second,
# which also covers the third without asking.
for f in "$OUT"/*; do echo changed >"$f"; done
export_into_typed second
ask=$(e2e_wait_window '确认' "$E2E_PID")
e2e_shot overwrite_question
e2e_key "$ask" alt+n
sleep 0.5
ask=$(e2e_wait_window '确认' "$E2E_PID")
e2e_key "$ask" alt+a
box=$(e2e_wait_window '信息' "$E2E_PID")
e2e_shot done_second
e2e_key "$box" Return
[ "$(cat "$OUT/canon_ixus_v3.jpg")" = changed ] || e2e_fail "否(&N) overwrote the first file"
for f in casio_qv-7000sx_noexif.jpg samsung_gt-i9000_orient6.jpg; do
  cmp -s "$E2E_WORK/in/$f" "$OUT/$f" || e2e_fail "$f not replaced after 全部是(&A)"
done

page=$(e2e_wait_window 'Export journey' "$E2E_PID")
e2e_key "$page" Escape
e2e_expect_exit "$E2E_PID" 0
