#!/usr/bin/env bash
# The installed changelog is a Debian changelog that dpkg reads without a warning, for
# the package flood, whose top entry is this release: the project's version, signed by
# the package's maintainer, on a date whose weekday is right. Lintian shows it lines of
# at most 80 columns.
# Usage: changelog_test.sh CMAKE BUILD_DIR VERSION MAINTAINER
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
cmake=$1 build=$2 version=$3 maintainer=$4
prefix=$(install_tree "$cmake" "$build")
changelog=$prefix/share/doc/flood/changelog.gz
[ -f "$changelog" ] || fail "no share/doc/flood/changelog.gz"
need dpkg-parsechangelog

text=$prefix/changelog
gzip -dc "$changelog" > "$text"
warnings=$(dpkg-parsechangelog -l "$text" 2>&1 >/dev/null) || fail "dpkg-parsechangelog rejects it: $warnings"
[ -z "$warnings" ] || fail "dpkg-parsechangelog warns: $warnings"
field() {
    dpkg-parsechangelog -l "$text" -S "$1"
}
expect_field() {
    [ "$(field "$1")" = "$2" ] || fail "the top entry's $1 is \"$(field "$1")\", not \"$2\""
}
expect_field Source flood
expect_field Version "$version"
expect_field Maintainer "$maintainer"
[ -n "$(field Distribution)" ] || fail "the top entry names no distribution"
# dpkg takes the date whatever its weekday; lintian does not.
written=$(field Date)
weekday=$(LC_ALL=C date -d "$written" +%a)
[ "${written%%,*}" = "$weekday" ] || fail "the top entry's date $written falls on a $weekday"
[ -n "$(field Changes | sed '1,2d')" ] || fail "the top entry lists no changes"
too_long=$(awk 'length > 80' "$text")
[ -z "$too_long" ] || fail "lines over 80 columns: $too_long"
echo "the changelog's top entry is flood $version of $(field Date)"
