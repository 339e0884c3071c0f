#!/usr/bin/env bash
# Gathers the portable runtime into a folder, from the installed Debian packages:
#   stage_runtime.sh STAGE PLAYER SOURCE_DIR [FFMPEG_DIR]
# STAGE gets bin/ (the stripped player and qt.conf), lib/ (every shared library the
# player, its Qt plugins (the xcb and Wayland platforms among them), the GStreamer plugins and the ImageMagick coders need, except
# the host's own set in host-libraries.txt), plugins/ (Qt), lib/gstreamer-1.0,
# libexec/gst-plugin-scanner, lib/ImageMagick, etc/ImageMagick-6, share/fonts (the CJK
# face the player registers) and share/doc (the copyright file of every package a file
# came from, the project's licence and the written offer of the source). Every ELF file
# finds its libraries through $ORIGIN-relative paths. FFMPEG_DIR (scripts/small-ffmpeg)
# gives the small FFmpeg for the libav plugin; without it WMA and M4A are left out.
set -euo pipefail
stage=$1 player=$2 srcdir=$3 ffmpeg=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
multi=/usr/lib/x86_64-linux-gnu
qtplugins=$multi/qt6/plugins
gstdir=$multi/gstreamer-1.0
imdir=$(ls -d $multi/ImageMagick-6.*/modules-Q16 | head -n1)

rm -rf "$stage"
mkdir -p "$stage"/{bin,lib/gstreamer-1.0,libexec,lib/ImageMagick/coders,lib/ImageMagick/filters,etc/ImageMagick-6,share/fonts,share/doc}
sources=()   # files copied from the system, for their packages' copyright files

copy() { # copy SRC DEST: a file, symbolic links resolved
  cp -L "$1" "$2"
  chmod u+w "$2"
  sources+=("$1")
}

cp "$player" "$stage/bin/quorvex"
strip --strip-unneeded "$stage/bin/quorvex"
printf '[Paths]\nPrefix=..\nPlugins=plugins\n' >"$stage/bin/qt.conf"

for p in platforms/libqxcb.so xcbglintegrations/libqxcb-glx-integration.so \
  xcbglintegrations/libqxcb-egl-integration.so multimedia/libgstreamermediaplugin.so \
  platforminputcontexts/libcomposeplatforminputcontextplugin.so \
  imageformats/libqgif.so imageformats/libqico.so imageformats/libqjpeg.so \
  imageformats/libqtga.so imageformats/libqtiff.so imageformats/libqwbmp.so \
  imageformats/libqwebp.so imageformats/libqsvg.so imageformats/libqicns.so \
  platforms/libqwayland-generic.so platforms/libqwayland-egl.so \
  wayland-shell-integration/libxdg-shell.so wayland-shell-integration/libwl-shell-plugin.so \
  wayland-shell-integration/libfullscreen-shell-v1.so \
  wayland-decoration-client/libbradient.so \
  wayland-graphics-integration-client/libqt-plugin-wayland-egl.so \
  wayland-graphics-integration-client/libshm-emulation-server.so; do
  mkdir -p "$stage/plugins/$(dirname "$p")"
  copy "$qtplugins/$p" "$stage/plugins/$p"
done

# GStreamer: what the six music formats and the two sound outputs need.
mapfile -t gst < <(grep -v '^#' "$here/gstreamer-plugins.txt" | grep -v '^$')
for g in "${gst[@]}"; do
  # The libav plugin comes only with the small FFmpeg it loads.
  [ "$g" != libav ] || [ -n "$ffmpeg" ] || continue
  [ -f "$gstdir/libgst$g.so" ] || { echo "stage_runtime: GStreamer plugin $g is not installed" >&2; exit 1; }
  copy "$gstdir/libgst$g.so" "$stage/lib/gstreamer-1.0/libgst$g.so"
done
copy $multi/gstreamer1.0/gstreamer-1.0/gst-plugin-scanner "$stage/libexec/gst-plugin-scanner"

# ImageMagick: the coders the picture reader hands formats to; their .la files name an
# absolute libdir that is blanked so the module path from the environment is used.
for c in jp2 pcx psd tga wmf; do
  copy "$imdir/coders/$c.so" "$stage/lib/ImageMagick/coders/$c.so"
  sed "s|^libdir=.*|libdir=''|" "$imdir/coders/$c.la" >"$stage/lib/ImageMagick/coders/$c.la"
done
for f in /etc/ImageMagick-6/*.xml /usr/share/ImageMagick-6/english.xml /usr/share/ImageMagick-6/locale.xml; do
  copy "$f" "$stage/etc/ImageMagick-6/$(basename "$f")"
done

copy /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$stage/share/fonts/wqy-microhei.ttc"

# The small FFmpeg first, so its libraries are the ones the closure finds.
if [ -n "$ffmpeg" ]; then
  cp "$ffmpeg"/lib/* "$stage/lib/"
  mkdir -p "$stage/share/doc/ffmpeg"
  cp "$ffmpeg/copyright" "$ffmpeg/configure.txt" "$stage/share/doc/ffmpeg/"
fi

# The shared-library closure, stopping at the host's set.
mapfile -t hostpatterns < <(grep -v '^#' "$here/host-libraries.txt" | tr ' ' '\n' | grep -v '^$')
is_host() {
  local p
  for p in "${hostpatterns[@]}"; do
    # shellcheck disable=SC2053
    [[ $1 == $p ]] && return 0
  done
  return 1
}
declare -A resolved=()
while read -r soname _ path; do
  [ -n "${resolved[$soname]:-}" ] || resolved[$soname]=$path
done < <(ldconfig -p | sed -n 's/^\s*\(\S*\) (libc6,x86-64[^)]*) => \(.*\)$/\1 x \2/p')
declare -A done_=()
queue=()
while IFS= read -r -d '' f; do queue+=("$f"); done < <(find "$stage" -type f \( -name '*.so*' -o -path '*/bin/quorvex' -o -name gst-plugin-scanner \) -print0)
hostused=()
while ((${#queue[@]})); do
  f=${queue[0]}
  queue=("${queue[@]:1}")
  for need in $(readelf -d "$f" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    [ -z "${done_[$need]:-}" ] || continue
    done_[$need]=1
    if is_host "$need"; then
      hostused+=("$need")
      continue
    fi
    if [ -f "$stage/lib/$need" ]; then
      queue+=("$stage/lib/$need")
      continue
    fi
    src=${resolved[$need]:-}
    [ -n "$src" ] || { echo "stage_runtime: $need (needed by $f) not found" >&2; exit 1; }
    copy "$src" "$stage/lib/$need"
    queue+=("$stage/lib/$need")
  done
done
printf '%s\n' "${hostused[@]}" | sort >"$stage/share/doc/host-libraries.txt"

# $ORIGIN-relative library paths, and no debug information anywhere.
set_rpath() { # set_rpath RPATH FILES...
  local r=$1
  shift
  for f in "$@"; do
    strip --strip-unneeded "$f" 2>/dev/null || true
    patchelf --set-rpath "$r" "$f"
  done
}
set_rpath '$ORIGIN/../lib' "$stage/bin/quorvex" "$stage/libexec/gst-plugin-scanner"
set_rpath '$ORIGIN' "$stage"/lib/*.so*
set_rpath '$ORIGIN/..' "$stage"/lib/gstreamer-1.0/*.so
set_rpath '$ORIGIN/../..' "$stage"/lib/ImageMagick/coders/*.so
for d in "$stage"/plugins/*/; do set_rpath '$ORIGIN/../../lib' "$d"*.so; done

# Copyright files: one per Debian package a file came from.
# dpkg knows a file under the path its package shipped it at: with the merged /usr that
# may be /lib/... or /usr/lib/..., and the name may be a symbolic link's.
candidates=()
for s in "${sources[@]}"; do
  for c in "$s" "$(realpath "$s")"; do
    candidates+=("$c")
    case $c in
      /usr/lib/*) candidates+=("${c#/usr}") ;;
      /lib/*) candidates+=("/usr$c") ;;
    esac
  done
done
mapfile -t pkgs < <(dpkg -S "${candidates[@]}" 2>/dev/null | sed 's/: .*//' | tr ',' '\n' | sed 's/^ *//;s/:.*//' | sort -u)
for p in "${pkgs[@]}"; do
  if [ -f "/usr/share/doc/$p/copyright" ]; then
    mkdir -p "$stage/share/doc/$p"
    cp "/usr/share/doc/$p/copyright" "$stage/share/doc/$p/copyright"
  fi
done
mkdir -p "$stage/share/doc/quorvex"
cp "$srcdir/COPYING" "$stage/share/doc/quorvex/copyright"
{
  cat <<'TEXT'
Written offer of the corresponding source

This runtime of a Quorvex portable show contains the Quorvex player (GPL-3.0-or-later)
and binaries from the Debian packages listed below, under the licences given in the
copyright file of each package beside this file (share/doc/PACKAGE/copyright).

For at least three years from the date you received this show, the Quorvex developers
will give anyone who asks, for no more than the cost of physically performing the
transfer, a complete machine-readable copy of the corresponding source code of every
component listed here, under the terms of the licence of that component. Write to the
Quorvex developers <dev@quorvex.invalid>.

The Debian source of each package is also available from any Debian archive mirror
(and from snapshot.debian.org) under the source package name and version given here.

Binary package, version, source package, source version:
TEXT
  for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Package} ${Version} ${source:Package} ${source:Version}\n' "$p"
  done
  if [ -n "$ffmpeg" ]; then
    echo
    cat "$ffmpeg/configure.txt"
  fi
} >"$stage/share/doc/SOURCE-OFFER.txt"

# Every library the player needs is either bundled or in the host's set.
if LD_LIBRARY_PATH= ldd "$stage/bin/quorvex" | grep -q 'not found'; then
  ldd "$stage/bin/quorvex" | grep 'not found' >&2
  exit 1
fi
