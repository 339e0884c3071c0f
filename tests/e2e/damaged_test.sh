#!/usr/bin/env bash
# Damaged shows: a bare player and a show cut short both give the damaged-package box
# "应用程序已损坏！" and end with a failure status once it is closed.
source "$(dirname "$0")/lib.sh"
e2e_begin damaged

e2e_build_show whole "$E2E_DATA"/pictures/canon_ixus_v3.jpg "$E2E_DATA"/pictures/casio_qv-7000sx_noexif.jpg
size=$(stat -c %s "$E2E_WORK/whole")
player=$(stat -c %s "$QV_PLAYER")
cp "$QV_PLAYER" "$E2E_WORK/bare"
# Cut inside the package: the trailer is gone, the bytes before it look like a show.
head -c $((player + (size - player) / 2)) "$E2E_WORK/whole" >"$E2E_WORK/truncated"
chmod +x "$E2E_WORK/truncated"

for show in bare truncated; do
  e2e_start_player "$show"
  box=$(e2e_wait_window '错误' "$E2E_PID")
  e2e_shot "$show"
  e2e_key "$box" Return
  e2e_expect_exit "$E2E_PID" nonzero
done
