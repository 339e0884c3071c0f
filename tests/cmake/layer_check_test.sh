#!/usr/bin/env bash
# The include check of cmake/QvLayers.cmake on a small project of its own: libraries
# that share a folder are told apart, header-only files are read too, a library's inside
# is closed to other folders unless an exception is stated, and a header-only file in a
# shared folder must be given a library.
#   bash layer_check_test.sh PROJECT_SOURCE_DIR
set -euo pipefail
ROOT=${1:?project source folder}
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# src/shared holds "low" and "high" (high links low); src/other links low only.
make_project() {
  rm -rf "$W/p"
  mkdir -p "$W/p/src/shared" "$W/p/src/other"
  cat >"$W/p/CMakeLists.txt" <<CM
cmake_minimum_required(VERSION 3.25)
project(layers NONE)
list(APPEND CMAKE_MODULE_PATH $ROOT/cmake)
include(QvLayers)
add_library(low INTERFACE src/shared/low.cpp)
add_library(high INTERFACE src/shared/high.cpp)
target_link_libraries(high INTERFACE low)
add_library(other INTERFACE src/other/other.cpp)
target_link_libraries(other INTERFACE low)
qv_library_headers(high src/shared/port.h)
qv_library_headers(low src/shared/inside.h)
qv_public_headers(low src/shared/low.h)
include(extra.cmake OPTIONAL)
qv_check_includes()
CM
  for f in shared/low shared/high other/other; do
    echo "#pragma once" >"$W/p/src/$f.h"
    echo "#include \"$f.h\"" >"$W/p/src/$f.cpp"
  done
  echo "#pragma once" >"$W/p/src/shared/port.h"
  echo "#pragma once" >"$W/p/src/shared/inside.h"
  echo '#include "shared/low.h"' >>"$W/p/src/other/other.cpp"
  echo '#include "shared/low.h"' >>"$W/p/src/shared/high.cpp"
  echo '#include "shared/inside.h"' >>"$W/p/src/shared/high.cpp"
}
configure() { cmake -S "$W/p" -B "$W/p/build" >"$W/log" 2>&1; }
expect_ok() {
  configure || fail "$1: $(cat "$W/log")"
  echo "ok: $1"
}
expect_error() {
  if configure; then fail "$1: configured"; fi
  # CMake wraps its messages: compare on one line.
  tr '\n' ' ' <"$W/log" | tr -s ' ' | grep -qF "$2" || fail "$1: $(cat "$W/log")"
  echo "ok: $1"
}

make_project
expect_ok "includes along the links, inside the own folder"

make_project
echo '#include "shared/high.h"' >>"$W/p/src/shared/low.cpp"
expect_error "a library of a shared folder including its neighbour above" \
  'src/shared/low.cpp (low) includes "shared/high.h" of high, which low does not link'

make_project
echo '#include "other/other.h"' >>"$W/p/src/shared/port.h"
expect_error "a header-only file including what its library does not link" \
  'src/shared/port.h (high) includes "other/other.h"'

make_project
echo '#include "shared/inside.h"' >>"$W/p/src/other/other.cpp"
expect_error "another folder including a library's inside" 'inside low'
echo 'qv_include_exception(src/other/other.cpp shared/inside.h)' >"$W/p/extra.cmake"
expect_ok "a stated exception"
sed -i '$d' "$W/p/src/other/other.cpp"
expect_error "an exception nothing needs" 'stated exception not needed'

make_project
echo "#pragma once" >"$W/p/src/shared/unnamed.h"
expect_error "a header-only file of a shared folder without its library" \
  'src/shared/unnamed.h belongs to no library'
