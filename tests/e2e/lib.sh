# Helpers for end-to-end journeys of the real programs under a private X server.
# A journey is a script tests/e2e/<name>_test.sh that sources this file; ctest runs
# each one as e2e_<name> (see CMakeLists.txt here). A journey:
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_begin start_page             # private folders, Xvfb + openbox, cleanup on exit
#   e2e_build_show show --set 'SS_Caption=My show' "$E2E_DATA"/pictures/canon_ixus_v3.jpg
#   e2e_start_player show            # runs $E2E_WORK/show in the background: $E2E_PID
#   wid=$(e2e_wait_window 'My show') # waits for a window with exactly that title
#   e2e_shot start_page              # screenshot of the whole screen, kept as output
#   e2e_key "$wid" Escape
#   e2e_expect_exit "$E2E_PID" 0
#
# Environment (set by ctest): QV_PACK and QV_PLAYER (the programs), E2E_DATA (tests/
# data), E2E_OUT (where screenshots and logs are kept, one folder per journey), and
# QV_SHOW_KIND: "thin" (the player with the package appended, the default) or
# "portable" (QV_PLAYER is then the portable runtime: launcher and runtime, which the
# builder puts in front of the package). Every journey runs once per kind.
set -euo pipefail

: "${QV_PACK:?quorvex-pack binary}"
: "${QV_PLAYER:?quorvex binary}"
: "${E2E_DATA:?test data folder}"
: "${E2E_OUT:?output folder}"

E2E_PIDS=()
E2E_TIMEOUT=${E2E_TIMEOUT:-20}

e2e_log() { echo "[$(date +%T)] $*" >&2; }
e2e_fail() {
  e2e_log "FAIL: $*"
  e2e_shot failure || true
  exit 1
}

e2e_cleanup() {
  local status=$?
  # Newest first, so the window manager leaves before its X server does.
  local pid
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${E2E_PIDS[i]}
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [ -n "${E2E_WORK:-}" ] && rm -rf "$E2E_WORK"
  # Programs of a sanitizer build stop at their first report; a journey whose player
  # reported fails, even when the report ended it the way the journey expected.
  if [ -f "${E2E_SHOTS:-}/player.log" ] &&
    grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|WARNING: ThreadSanitizer' \
      "$E2E_SHOTS/player.log"; then
    e2e_log "FAIL: sanitizer report in $E2E_SHOTS/player.log"
    grep -m1 -A30 -E 'ERROR: |runtime error:|WARNING: ThreadSanitizer' "$E2E_SHOTS/player.log" >&2
    exit 1
  fi
  return $status
}

# e2e_begin NAME: a private work folder, HOME, XDG_RUNTIME_DIR and TMPDIR; an X
# server on a display number it picks itself, with openbox managing the windows.
e2e_begin() {
  E2E_NAME=$1
  E2E_SHOTS="$E2E_OUT/$E2E_NAME"
  rm -rf "$E2E_SHOTS"
  mkdir -p "$E2E_SHOTS"
  E2E_WORK=$(mktemp -d)
  trap e2e_cleanup EXIT
  mkdir -p "$E2E_WORK/home" "$E2E_WORK/xdg" "$E2E_WORK/tmp"
  chmod 700 "$E2E_WORK/xdg"
  export HOME="$E2E_WORK/home" XDG_RUNTIME_DIR="$E2E_WORK/xdg" TMPDIR="$E2E_WORK/tmp"
  # The real X server, never Qt's offscreen screen.
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
  export LC_ALL=C.UTF-8

  # -displayfd: the server takes a free display number and reports it.
  local fdfile="$E2E_WORK/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fdfile" 2>"$E2E_SHOTS/xvfb.log" &
  E2E_PIDS+=($!)
  local n=0
  until [ -s "$fdfile" ]; do
    sleep 0.05
    n=$((n + 1))
    [ $n -lt 200 ] || e2e_fail "Xvfb did not start"
  done
  export DISPLAY=":$(head -n1 "$fdfile")"
  openbox --sm-disable >"$E2E_SHOTS/openbox.log" 2>&1 &
  E2E_PIDS+=($!)
  # openbox is up when it has claimed the window manager selection.
  n=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    sleep 0.05
    n=$((n + 1))
    [ $n -lt 200 ] || e2e_fail "openbox did not start"
  done
  e2e_log "$E2E_NAME on display $DISPLAY"
}

# e2e_build_show NAME ARGS...: quorvex-pack build --out $E2E_WORK/NAME with the real
# player (or runtime, for portable shows) by default.
e2e_build_show() {
  local name=$1 player=(--player "$QV_PLAYER")
  shift
  [ "${QV_SHOW_KIND:-thin}" != portable ] || player=(--runtime "$QV_PLAYER")
  "$QV_PACK" build --out "$E2E_WORK/$name" "${player[@]}" "$@" >"$E2E_SHOTS/build-$name.log"
}

# e2e_start_player FILE: runs a show (a path, or a name in $E2E_WORK) in the
# background; its pid is in E2E_PID.
e2e_start_player() {
  local file=$1
  [ -e "$file" ] || file="$E2E_WORK/$file"
  "$file" >>"$E2E_SHOTS/player.log" 2>&1 &
  E2E_PID=$!
  E2E_PIDS+=($E2E_PID)
}

# e2e_start_maker PROJECT: runs $QV_MAKER on a project file in the background; its pid
# is in MAKER_PID.
e2e_start_maker() {
  : "${QV_MAKER:?quorvex-maker binary}"
  "$QV_MAKER" "$1" >>"$E2E_SHOTS/maker.log" 2>&1 &
  MAKER_PID=$!
  E2E_PIDS+=($MAKER_PID)
}

# e2e_window_title ID: the title the window manager shows for window ID.
e2e_window_title() {
  xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME([A-Z0-9_]*) = "\(.*\)"$/\1/p'
}

# e2e_wait_window TITLE [PID]: the id of a visible window titled exactly TITLE (of
# process PID when given), both in its plain name and in the title the window manager
# shows; fails after E2E_TIMEOUT seconds.
e2e_wait_window() {
  local title=$1 pid=${2:-} ids id shown='' deadline=$((SECONDS + E2E_TIMEOUT))
  local args=(search --onlyvisible --name "^${title}")
  [ -n "$pid" ] && args=(search --all --onlyvisible --pid "$pid" --name "^${title}")
  while ((SECONDS < deadline)); do
    if ids=$(xdotool "${args[@]}" 2>/dev/null) && [ -n "$ids" ]; then
      for id in $(echo "$ids" | tac); do
        shown=$(e2e_window_title "$id")
        if [ "$shown" = "$title" ]; then
          echo "$id"
          return 0
        fi
      done
    fi
    sleep 0.1
  done
  e2e_fail "no window titled '$title'${shown:+ (one is titled '$shown')}"
}

# e2e_wait_titled PID START TITLE: the id of a visible window of process PID whose
# name starts with START and whose title as the window manager shows it is TITLE (a
# dialog's plain name may lack the program's name its shown title carries); fails after
# E2E_TIMEOUT seconds.
e2e_wait_titled() {
  local ids id deadline=$((SECONDS + E2E_TIMEOUT))
  while ((SECONDS < deadline)); do
    ids=$(xdotool search --all --onlyvisible --pid "$1" --name "^$2" 2>/dev/null || true)
    for id in $ids; do
      if [ "$(e2e_window_title "$id")" = "$3" ]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  e2e_fail "no window titled '$3'"
}

# e2e_shot NAME: the whole screen as $E2E_OUT/<journey>/NAME.png.
e2e_shot() {
  sleep 0.3  # let the last paint reach the server
  /usr/bin/import -window root "$E2E_SHOTS/$1.png"
  e2e_log "screenshot $E2E_SHOTS/$1.png"
}

# e2e_key WINDOW KEY...: activates the window and types the keys into it.
e2e_key() {
  local wid=$1
  shift
  xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
  xdotool key --clearmodifiers "$@"
}

# e2e_expect_exit PID WANT: waits for the process and checks its exit status; WANT
# is a number or "nonzero".
e2e_expect_exit() {
  local pid=$1 want=$2 deadline=$((SECONDS + E2E_TIMEOUT)) status
  while kill -0 "$pid" 2>/dev/null; do
    ((SECONDS < deadline)) || e2e_fail "process $pid did not end"
    sleep 0.1
  done
  status=0
  wait "$pid" || status=$?
  if [ "$want" = nonzero ]; then
    [ "$status" -ne 0 ] || e2e_fail "process $pid ended with 0, expected a failure"
  else
    [ "$status" -eq "$want" ] || e2e_fail "process $pid ended with $status, expected $want"
  fi
  e2e_log "process $pid ended with $status"
}

# e2e_pixel X Y: the colour of one screen pixel as RRGGBB.
e2e_pixel() {
  /usr/bin/import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -n1 |
    grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#' | tr a-f A-F
}

# e2e_click WINDOW X Y [BUTTON]: a click at X, Y inside the window.
e2e_click() {
  xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"
}

# e2e_colour_pictures FOLDER COLOUR...: one 640 x 480 picture of each pure colour
# (RRGGBB), named by its colour, so a pixel sample tells which picture is shown.
e2e_colour_pictures() {
  local dir=$1 c
  shift
  mkdir -p "$dir"
  for c in "$@"; do /usr/bin/convert -size 640x480 "xc:#$c" "$dir/$c.png"; done
}

# e2e_changes SECONDS X Y: samples the pixel at X, Y four times a second for SECONDS
# and prints how often its colour changed.
e2e_changes() {
  local until=$((SECONDS + $1)) last='' now n=0
  while ((SECONDS < until)); do
    now=$(e2e_pixel "$2" "$3")
    [ -n "$last" ] && [ "$now" != "$last" ] && n=$((n + 1))
    last=$now
    sleep 0.25
  done
  echo "$n"
}

# e2e_window_count PID: how many visible windows the process has.
e2e_window_count() {
  xdotool search --all --onlyvisible --pid "$1" --name '.*' 2>/dev/null | wc -l
}

# e2e_ocr SHOT GEOMETRY: reads the text in one area (WxH+X+Y) of the screenshot SHOT
# (taken by e2e_shot) with tesseract, keeps it as SHOT.txt next to the picture and
# prints it. The area is scaled up three times in grey: small interface text reads
# far better that way.
e2e_ocr() {
  command -v tesseract >/dev/null || e2e_fail "tesseract not found (scripts/setup installs it)"
  local shot=$E2E_SHOTS/$1
  /usr/bin/convert "$shot.png" -crop "$2" +repage -colorspace Gray -resize 300% "$shot-ocr.png"
  tesseract "$shot-ocr.png" - --psm 6 -l eng >"$shot.txt" 2>/dev/null ||
    e2e_fail "tesseract could not read $shot-ocr.png"
  rm -f "$shot-ocr.png"
  cat "$shot.txt"
}

# e2e_ocr_norm: stdin to stdout in the form OCR'd text is compared in: no white space,
# lower case, and the glyphs OCR mixes up folded together (o and 0; i, l, | and 1).
e2e_ocr_norm() {
  tr -d '[:space:]' | tr 'A-Z' 'a-z' | tr 'oil|' '0111'
}

# e2e_ocr_has TEXT VALUE: whether the OCR'd TEXT holds VALUE, both normalised.
e2e_ocr_has() {
  local text value
  text=$(printf '%s' "$1" | e2e_ocr_norm)
  value=$(printf '%s' "$2" | e2e_ocr_norm)
  [[ "$text" == *"$value"* ]]
}
