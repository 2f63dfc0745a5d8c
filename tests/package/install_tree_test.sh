#!/usr/bin/env bash
# `cmake --install` puts exactly the listed files under the prefix: the program, the
# desktop entry, the icon at every size, the metainfo, the manual page and the changelog
# (both compressed), the README and the copyright file.
# Usage: install_tree_test.sh CMAKE BUILD_DIR EXPECTED_LIST SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
cmake=$1 build=$2 expected=$3 source=$4
prefix=$(install_tree "$cmake" "$build")

actual=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
diff -u --label expected <(expected_files "$expected") --label installed <(echo "$actual") >&2 ||
    fail "the install tree differs from the list: - missing, + not expected"

[ -x "$prefix/bin/flood" ] || fail "bin/flood is not executable"
cmp "$source/README.md" "$prefix/share/doc/flood/README.md" >&2 || fail "the installed README is not the README"
cmp "$source/data/copyright" "$prefix/share/doc/flood/copyright" >&2 ||
    fail "the installed copyright file is not data/copyright"

# The compressed files hold their source's text, compressed as gzip -9n does: a header
# with no file name (flag byte 0) and no time stamp (0), marked as maximum compression
# (extra flags 2), so that the same text always gives the same bytes.
declare -A sources=(
    [share/man/man6/flood.6.gz]=$build/flood.6
    [share/doc/flood/changelog.gz]=$source/data/changelog
)
for file in "${!sources[@]}"; do
    read -r -a header <<< "$(od -An -v -tu1 -N10 "$prefix/$file" | tr "\n" " ")"
    [ "${header[*]:0:2}" = "31 139" ] || fail "$file is not gzip-compressed"
    [ "${header[*]:3:6}" = "0 0 0 0 0 2" ] ||
        fail "$file has the gzip header ${header[*]}: a name, a time stamp or less than -9 compression"
    gzip -dc "$prefix/$file" | cmp - "${sources[$file]}" >&2 || fail "$file does not decompress to ${sources[$file]}"
done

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
