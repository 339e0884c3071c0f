#!/usr/bin/env bash
# The maker's desktop files as `cmake --install` puts them: the desktop entry passes
# desktop-file-validate and names an installed icon and program, and the MIME database
# made from the installed type maps *.qvproj to the project type the entry opens.
# usage: desktop_files_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" --component desktop >/dev/null
entry=$prefix/share/applications/quorvex-maker.desktop
desktop-file-validate "$entry"
grep -qx 'Exec=quorvex-maker %f' "$entry"
grep -qx 'Categories=Graphics;Photography;Qt;' "$entry"
[ -s "$prefix/share/icons/hicolor/scalable/apps/quorvex-maker.svg" ]
xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/quorvex-maker.svg"
[ -x "$build/src/tools/quorvex-maker" ]
update-mime-database "$prefix/share/mime"
grep -q '^50:application/x-quorvex-project:\*\.qvproj$' "$prefix/share/mime/globs2"
type=$(grep '^MimeType=' "$entry" | cut -d= -f2 | tr -d ';')
[ "$type" = application/x-quorvex-project ]
echo "desktop entry, icon and project type install and validate"
