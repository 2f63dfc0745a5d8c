#!/usr/bin/env bash
# The installed desktop entry passes desktop-file-validate without an error, a warning
# or a hint, and starts and shows what the install tree holds: its Exec is the installed
# program and its Icon the installed hicolor icon.
# Usage: desktop_entry_test.sh CMAKE BUILD_DIR
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
prefix=$(install_tree "$1" "$2")
entry=$prefix/share/applications/flood.desktop
[ -f "$entry" ] || fail "no desktop entry in share/applications"

need desktop-file-validate
said=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate rejects the entry: $said"
[ -z "$said" ] || fail "desktop-file-validate says: $said"

value() {
    sed -n "s/^$1=//p" "$entry"
}
exec_line=$(value Exec)
program=${exec_line%% *}
[ -x "$prefix/bin/$program" ] || fail "Exec=$exec_line runs $program, which is not in bin/"
icon=$(value Icon)
icons=("$prefix"/share/icons/hicolor/*/apps/"$icon".png)
[ -f "${icons[0]}" ] || fail "Icon=$icon names no installed hicolor icon"
echo "the desktop entry validates; Exec=$exec_line and Icon=$icon are installed"
