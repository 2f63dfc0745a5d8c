#!/usr/bin/env bash
# A package's Installed-Size is the one that dpkg-gencontrol computes from its files,
# for every kind of entry that dpkg sizes apart (the fixture sized/): a regular file by
# its size rounded up to KiB, an empty one as nothing, a symlink by the length of its
# target, a folder as one KiB, the top one included, and a hard link as the package
# holds it (CPack stores it as a whole file, which dpkg installs as a file of its own).
# The shipped packages are checked against dpkg-gencontrol too (package_test.sh), but
# they hold no symlink, hard link, empty file or empty folder.
# Usage: installed_size_test.sh CMAKE CPACK SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
cmake=$1 cpack=$2 source=$3
need dpkg-deb
# Any time: the script takes the one that CPack gave the members.
EPOCH=1767225600

work=$(scratch_dir)
"$cmake" -S "$source/tests/package/sized" -B "$work/build" -DFLOOD_SOURCE_DIR="$source" > "$work/configure.log" 2>&1 ||
    fail "the fixture does not configure: $(tail -n 5 "$work/configure.log")"
(cd "$work/build" && SOURCE_DATE_EPOCH=$EPOCH "$cpack" -G DEB) > "$work/cpack.log" 2>&1 ||
    fail "cpack could not pack the fixture: $(tail -n 5 "$work/cpack.log")"
deb=$work/build/sized_1.0_all.deb
[ -f "$deb" ] || fail "cpack made no $deb: $(cat "$work/cpack.log")"

unpacked=$(unpack_deb "$deb")
[ -L "$unpacked/usr/share/sized/symlink" ] || fail "the fixture's package holds no symlink"
[ -d "$unpacked/usr/share/sized/empty" ] || fail "the fixture's package holds no empty folder"
computed=$(dpkg_installed_size "$unpacked") || fail "dpkg-gencontrol could not read the package's files"
field=$(dpkg-deb -f "$deb" Installed-Size)
[ "$field" = "$computed" ] ||
    fail "Installed-Size is $field, not $computed as dpkg-gencontrol computes it from the files"
echo "Installed-Size $field, as dpkg-gencontrol computes it"
