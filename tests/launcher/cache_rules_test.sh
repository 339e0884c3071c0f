#!/usr/bin/env bash
# The launcher's cache rules, on a small runtime whose "player" is a script reporting
# what it was given: first start unpacks, later starts reuse, a damaged or half-written
# cache is replaced, an interrupted unpack leaves nothing in use, a noexec or read-only
# cache folder and folders of others are passed over, two starts at once share one copy,
# a damaged runtime is refused, and the variables the launcher changes reach the player
# with the host's values kept for the programs it starts.
#   QV_LAUNCHER=... QV_RUNTIME_PACK=... bash cache_rules_test.sh
set -euo pipefail
: "${QV_LAUNCHER:?launcher}" "${QV_RUNTIME_PACK:?runtime packer}"
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
ok() { echo "ok: $*"; }

# A runtime whose player prints its own path, the show it was given and some variables.
mkdir -p "$W/stage/bin" "$W/stage/lib"
cat >"$W/stage/bin/quorvex" <<'SH'
#!/bin/sh
echo "player=$0"
echo "show=$QUORVEX_SHOW"
echo "platform=$QT_QPA_PLATFORM host_platform=${QUORVEX_HOST_QT_QPA_PLATFORM:-}"
echo "changed=$QUORVEX_HOST_CHANGED"
echo "args=$*"
[ -z "${PLAYER_SLEEP:-}" ] || sleep "$PLAYER_SLEEP"
exit "${PLAYER_EXIT:-0}"
SH
chmod 755 "$W/stage/bin/quorvex"
head -c 3000000 /dev/urandom >"$W/stage/lib/libbig.so"
"$QV_RUNTIME_PACK" --launcher "$QV_LAUNCHER" --stage "$W/stage" --version test --level 1 \
  --out "$W/head" >/dev/null
cp "$W/head" "$W/show"
printf 'the package' >>"$W/show"
chmod 755 "$W/show"
hash=$(dd if="$W/show" bs=1 skip=$(( $(stat -c %s "$QV_LAUNCHER") + 40 )) count=32 2>/dev/null)
[[ $hash =~ ^[0-9a-f]{32}$ ]] || fail "no runtime hash found after the launcher"

# Runs the show with a fresh environment: HOME, XDG_RUNTIME_DIR and TMPDIR in $W.
run() {
  env -i PATH=/usr/bin:/bin HOME="$W/home" XDG_RUNTIME_DIR="$W/xdg" TMPDIR="$W/tmp" \
    QUORVEX_LAUNCHER_DEBUG=1 "$@"
}
fresh() {
  rm -rf "$W/home" "$W/xdg" "$W/tmp"
  mkdir -p "$W/home" "$W/xdg" "$W/tmp"
  chmod 700 "$W/xdg"
}
CACHE="$W/home/.cache/quorvex"

# First start: unpacked into the cache, private, and the player named the show.
fresh
out=$(run "$W/show" --some-arg 2>&1)
grep -q "show=$W/show" <<<"$out" || fail "the player was not told the show file: $out"
grep -q "player=$CACHE/$hash/bin/quorvex" <<<"$out" || fail "not run from the cache: $out"
grep -q "args=--some-arg" <<<"$out" || fail "arguments not passed on: $out"
grep -q unpacking <<<"$out" || fail "first start did not unpack"
[ "$(stat -c %a "$CACHE")" = 700 ] && [ "$(stat -c %a "$CACHE/$hash")" = 700 ] ||
  fail "cache folders are not private"
[ -z "$(ls -A "$CACHE" | grep -v "^$hash" || true)" ] || fail "leftovers in the cache: $(ls -A "$CACHE")"
ok "first start unpacks into a private cache and names the show"

# Later start: only checks.
ino=$(stat -c %i "$CACHE/$hash")
out=$(run "$W/show" 2>&1)
! grep -q unpacking <<<"$out" || fail "second start unpacked again"
[ "$(stat -c %i "$CACHE/$hash")" = "$ino" ] || fail "second start replaced the cache"
ok "later start reuses the cache"

# The player's exit status comes back (also through the private temporary folder).
set +e
run env PLAYER_EXIT=3 "$W/show" >/dev/null 2>&1
st=$?
set -e
[ $st = 3 ] || fail "exit status $st instead of 3"

# A damaged cache (a file cut short, a file missing, no manifest) is unpacked again.
for damage in "truncate -s 100 $CACHE/$hash/lib/libbig.so" "rm $CACHE/$hash/bin/quorvex" \
  "rm $CACHE/$hash/.quorvex-manifest"; do
  $damage
  out=$(run "$W/show" 2>&1)
  grep -q unpacking <<<"$out" || fail "damaged cache ($damage) used as it was"
  grep -q "show=$W/show" <<<"$out" || fail "no start after repairing ($damage): $out"
  [ "$(stat -c %s "$CACHE/$hash/lib/libbig.so")" = 3000000 ] || fail "repair incomplete"
done
ok "a damaged cache is unpacked again"

# An interrupted first start: the launcher killed while unpacking leaves only a
# temporary folder, which is never used and is removed by the next start.
fresh
mkdir -p "$CACHE"
chmod 700 "$CACHE"
mkdir "$CACHE/.tmp-999999999-abcdef" && echo half >"$CACHE/.tmp-999999999-abcdef/half"
(run "$W/show" >/dev/null 2>&1 &
  pid=$!
  sleep 0.05
  kill -9 $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true)
[ ! -e "$CACHE/$hash" ] || [ -f "$CACHE/$hash/.quorvex-manifest" ] ||
  fail "an interrupted start left a cache entry without its manifest"
out=$(run "$W/show" 2>&1)
grep -q "show=$W/show" <<<"$out" || fail "no start after an interrupted one: $out"
[ -z "$(ls -A "$CACHE" | grep '^\.tmp-' || true)" ] || fail "stale temporary folders kept: $(ls -A "$CACHE")"
ok "an interrupted unpack is never used and is cleaned up"

# Two (four) starts at once: all run, one cache entry, no temporary folders left.
fresh
pids=()
for i in 1 2 3 4; do
  run "$W/show" >"$W/par$i.log" 2>&1 &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || fail "a parallel start failed"; done
for i in 1 2 3 4; do grep -q "show=$W/show" "$W/par$i.log" || fail "start $i: $(cat "$W/par$i.log")"; done
[ "$(ls -A "$CACHE")" = "$hash" ] || fail "parallel starts left: $(ls -A "$CACHE")"
# Again on a damaged cache: each start may replace it, none may pull it from under another.
rm "$CACHE/$hash/.quorvex-manifest"
pids=()
for i in 1 2 3 4; do
  run env PLAYER_SLEEP=0.3 "$W/show" >"$W/par$i.log" 2>&1 &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || fail "a parallel start on a damaged cache failed"; done
for i in 1 2 3 4; do grep -q "show=$W/show" "$W/par$i.log" || fail "start $i: $(cat "$W/par$i.log")"; done
[ "$(ls -A "$CACHE")" = "$hash" ] || fail "parallel starts left: $(ls -A "$CACHE")"
ok "starts at once share one cache"

# Folders of others or writable by others are passed over for XDG_RUNTIME_DIR.
fresh
mkdir -p "$CACHE"
chmod 777 "$CACHE"
out=$(run "$W/show" 2>&1)
grep -q "player=$W/xdg/quorvex/$hash/bin/quorvex" <<<"$out" || fail "a cache writable by others was used: $out"
if [ "$(id -u)" = 0 ]; then
  chmod 700 "$CACHE"
  chown 12345 "$CACHE"
  out=$(run "$W/show" 2>&1)
  grep -q "player=$W/xdg/quorvex/" <<<"$out" || fail "a cache of another user was used: $out"
fi
ok "cache folders of others or writable by others are not used"

# A damaged runtime is refused with a message, and leaves no cache behind.
fresh
cp "$W/show" "$W/bad"
size=$(stat -c %s "$W/bad")
printf '\xff\xff\xff\xff' | dd of="$W/bad" bs=1 seek=$((size - 2000)) conv=notrunc 2>/dev/null
set +e
out=$(run "$W/bad" 2>&1)
st=$?
set -e
[ $st = 127 ] && grep -q "damaged" <<<"$out" || fail "damaged runtime: status $st: $out"
[ -z "$(ls -A "$CACHE" 2>/dev/null)" ] || fail "a damaged runtime left $(ls -A "$CACHE")"
ok "a damaged runtime is refused"

# A platform the runtime lacks gives way to a bundled one; the host's value is kept for
# the programs the player starts. A Wayland session gets Wayland with X behind it, and a
# bundled platform the host asks for stays.
fresh
out=$(run env QT_QPA_PLATFORM=eglfs "$W/show" 2>&1)
grep -q "platform=xcb host_platform=eglfs" <<<"$out" || fail "platform: $out"
grep -q "changed=.*QT_QPA_PLATFORM" <<<"$out" || fail "changed list: $out"
out=$(run env WAYLAND_DISPLAY=wayland-0 "$W/show" 2>&1)
grep -q "platform=wayland;xcb host_platform=$" <<<"$out" || fail "Wayland session: $out"
out=$(run env QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY=wayland-0 "$W/show" 2>&1)
grep -q "platform=xcb host_platform=$" <<<"$out" || fail "X asked for: $out"
ok "the platform is a bundled one, Wayland in a Wayland session"

# noexec and read-only cache folders (mounts in a private mount namespace).
ns=(unshare -m)
[ "$(id -u)" = 0 ] || ns=(unshare -rm)
if "${ns[@]}" true 2>/dev/null; then
  fresh
  mkdir -p "$W/home/.cache"
  out=$("${ns[@]}" bash -c "mount -t tmpfs -o noexec,mode=700 tmpfs '$W/home/.cache' &&
    $(declare -f run); W='$W'; run '$W/show'" 2>&1)
  grep -q "player=$W/xdg/quorvex/$hash/bin/quorvex" <<<"$out" || fail "noexec cache: $out"
  grep -q "mounted noexec" <<<"$out" || fail "noexec not recognised: $out"
  ok "a noexec cache folder is passed over"

  fresh
  out=$("${ns[@]}" bash -c "mount --bind '$W/home' '$W/home' && mount -o remount,bind,ro '$W/home' &&
    mount --bind '$W/xdg' '$W/xdg' && mount -o remount,bind,ro '$W/xdg' &&
    $(declare -f run); W='$W'; run '$W/show'" 2>&1)
  grep -q "player=$W/tmp/quorvex-.*/runtime/bin/quorvex" <<<"$out" || fail "read-only home: $out"
  [ -z "$(ls -A "$W/tmp")" ] || fail "the private temporary folder was kept: $(ls -A "$W/tmp")"
  ok "a read-only home falls back to a private temporary folder, removed at exit"
else
  echo "skipped: no mount namespace here for the noexec and read-only cases"
fi
echo "launcher cache rules: all passed"
