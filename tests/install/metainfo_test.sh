#!/usr/bin/env bash
# The installed AppStream metainfo passes appstreamcli's validation without an error or
# a warning, alone and in the install tree (where its launchable must name the installed
# desktop entry), carries the id its file is named by, the project's licence and a
# content rating, and lists this release: the project's version, on the date of the
# changelog's top entry.
# Usage: metainfo_test.sh CMAKE BUILD_DIR VERSION
set -euo pipefail
. "$(dirname "$0")/common.sh"
cmake=$1 build=$2 version=$3
install_tree "$cmake" "$build"
id=org.example.flood
metainfo=$prefix/share/metainfo/$id.metainfo.xml
[ -f "$metainfo" ] || fail "no share/metainfo/$id.metainfo.xml"
command -v appstreamcli >/dev/null || fail "appstreamcli is missing (package appstream)"
command -v dpkg-parsechangelog >/dev/null || fail "dpkg-parsechangelog is missing (package dpkg-dev)"

# Errors and warnings fail; what remains are infos, shown with the test's output.
validate() {
    local said
    said=$(appstreamcli "$@" --no-net --no-color 2>&1) || fail "appstreamcli $1 fails: $said"
    ! grep -E '^ *[EW]: ' <<< "$said" >&2 || fail "appstreamcli $1 reports errors or warnings"
    echo "appstreamcli $1: $said"
}
validate validate "$metainfo"
validate validate-tree "$prefix"

# What the validator lets pass unsaid: the project's licence and the content rating.
declare -A elements=(
    ["<id>$id</id>"]="the id $id"
    ['<project_license>MIT</project_license>']="the project licence MIT"
    ['<launchable type="desktop-id">flood.desktop</launchable>']="flood.desktop as what it launches"
    ['<content_rating type="oars-1.1"']="an OARS 1.1 content rating"
)
for element in "${!elements[@]}"; do
    grep -qF "$element" "$metainfo" || fail "the metainfo does not give ${elements[$element]}: $element"
done
releases=$(grep -o '<release [^>]*>' "$metainfo")
[ "$(wc -l <<< "$releases")" -eq 1 ] || fail "the metainfo lists not one release: $releases"
attribute() {
    sed -n "s/.* $1=\"\\([^\"]*\\)\".*/\\1/p" <<< "$releases"
}
[ "$(attribute version)" = "$version" ] || fail "the release is $(attribute version), not $version"
# The date as the changelog writes it, in its own time zone.
changelog=$prefix/changelog
gzip -dc "$prefix/share/doc/flood/changelog.gz" > "$changelog"
written=$(dpkg-parsechangelog -l "$changelog" -S Date | awk '{print $2, $3, $4}')
date=$(date -d "$written" +%F)
[ "$(attribute date)" = "$date" ] || fail "the release is dated $(attribute date), the changelog's entry $date"
echo "the metainfo validates and lists flood $version of $date"
