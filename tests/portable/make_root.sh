#!/usr/bin/env bash
# Makes (once) a minimal Debian system for the portable-show journeys: debootstrap's
# minbase plus only the X client libraries, graphics dispatch, fontconfig, glib, dbus and
# the Pulse client a desktop has; no Qt, no picture or sound libraries. Cached under
# /var/cache/quorvex/roots/SUITE (QV_ROOTS_DIR overrides), so later runs only check it.
#   make_root.sh SUITE        prints the root's path
set -euo pipefail
suite=${1:?suite (bookworm, trixie)}
roots=${QV_ROOTS_DIR:-/var/cache/quorvex/roots}
root="$roots/$suite"
if [ -f "$root/.quorvex-root-complete" ]; then
  echo "$root"
  exit 0
fi
glib=libglib2.0-0
[ "$suite" = bookworm ] || glib=libglib2.0-0t64
include="libx11-6,libxcb1,libxkbcommon0,libxkbcommon-x11-0,libfontconfig1,libfreetype6,libgl1,libegl1,$glib,libdbus-1-3,libpulse0,fonts-dejavu-core"
# The mirror this machine's own apt sources name (the first main archive, not security).
mirror=$(grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{print $2}' |
  grep -v security | head -n1 || true)
if [ -z "$mirror" ]; then
  mirror=$(grep -hs '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
    awk '{print $2}' | grep -v security | head -n1 || true)
fi
[ -n "$mirror" ] || { echo "make_root: no Debian mirror in the apt sources" >&2; exit 1; }
mkdir -p "$roots"
work="$root.partial"
rm -rf "$work"
debootstrap --variant=minbase --include="$include" "$suite" "$work" "$mirror" >"$roots/$suite.log" 2>&1 ||
  { tail -n 20 "$roots/$suite.log" >&2; exit 1; }
# An ordinary user to run the shows as.
chroot "$work" useradd -m -u 4242 -s /bin/sh viewer
rm -rf "$work/var/cache/apt/archives/"*.deb
touch "$work/.quorvex-root-complete"
rm -rf "$root"
mv "$work" "$root"
echo "$root"
