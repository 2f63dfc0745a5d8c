#!/usr/bin/env bash
# `cmake --install` puts exactly the listed files under the prefix: the program, the
# desktop entry, the icon at every size, the manual page, the README and the licence.
# Usage: install_tree_test.sh CMAKE BUILD_DIR EXPECTED_LIST SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/common.sh"
cmake=$1 build=$2 expected=$3 source=$4
install_tree "$cmake" "$build"

actual=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
diff -u --label expected <(expected_files "$expected") --label installed <(echo "$actual") >&2 ||
    fail "the install tree differs from the list: - missing, + not expected"

[ -x "$prefix/bin/flood" ] || fail "bin/flood is not executable"
cmp "$source/README.md" "$prefix/share/doc/flood/README.md" >&2 || fail "the installed README is not the README"
cmp "$source/LICENSE" "$prefix/share/doc/flood/copyright" >&2 || fail "the installed licence is not LICENSE"

# Each icon is a PNG whose header gives the size its directory names.
for icon in "$prefix"/share/icons/hicolor/*/apps/flood.png; do
    size=$(basename "$(dirname "$(dirname "$icon")")")
    read -r -a bytes <<< "$(od -An -v -tu1 -N24 "$icon" | tr "\n" " ")"
    [ "${bytes[*]:0:8}" = "137 80 78 71 13 10 26 10" ] || fail "$size/apps/flood.png is not a PNG"
    width=$(( (bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19] ))
    height=$(( (bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23] ))
    [ "${width}x${height}" = "$size" ] || fail "the icon in $size is ${width}x${height}"
done
echo "the install tree holds exactly the $(echo "$actual" | wc -l) listed files"
