#!/usr/bin/env bash
# The installed AppStream metainfo passes appstreamcli's pedantic validation, alone and
# in the install tree (where its launchable must name the installed desktop entry), with
# two findings let through, each only where it is due: url-homepage-missing (AppStream
# 1.0) while no FLOOD_HOMEPAGE is given, and unknown-tag developer from AppStream before
# 1.0, which does not know the <developer> element that 1.0 asks for. It carries the id
# its file is named by, the project's licence, a content rating, a homepage exactly when
# one is given, and this release: the project's version, on the date of the changelog's
# top entry. Configured afresh with and without an address, the listing validates and
# the package's Homepage follows; what is no address stops the configure.
# Usage: metainfo_test.sh CMAKE BUILD_DIR VERSION HOMEPAGE SOURCE_DIR GENERATOR
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
cmake=$1 build=$2 version=$3 homepage=$4 source=$5 generator=$6
prefix=$(install_tree "$cmake" "$build")
work=$(scratch_dir)
id=org.example.flood
metainfo=$prefix/share/metainfo/$id.metainfo.xml
[ -f "$metainfo" ] || fail "no share/metainfo/$id.metainfo.xml"
need appstreamcli
need dpkg-parsechangelog
appstream=$(appstreamcli --version | sed -n 's/^AppStream version: \([0-9][0-9]*\)\..*/\1/p')
[ -n "$appstream" ] || fail "appstreamcli --version gives no version: $(appstreamcli --version)"

# validate HOMEPAGE COMMAND FILE: appstreamcli COMMAND finds nothing on FILE but what is
# let through for a build with that homepage. AppStream 1.0 exits non-zero on a warning,
# so its status counts only when it reports no finding at all.
validate() {
    local homepage=$1 said status=0 findings unexpected let_through=('^$')
    shift
    [ -n "$homepage" ] || let_through+=('^ *W: .*: url-homepage-missing$')
    [ "$appstream" -ge 1 ] || let_through+=('^ *I: .*: unknown-tag developer$')
    said=$(appstreamcli "$@" --pedantic --no-net --no-color 2>&1) || status=$?
    findings=$(grep -E '^ *[EWIP]: ' <<< "$said" || true)
    unexpected=$(grep -vE "$(IFS='|'; echo "${let_through[*]}")" <<< "$findings" || true)
    [ -z "$unexpected" ] || fail "appstreamcli $1 reports: $unexpected"
    [ "$status" -eq 0 ] || [ -n "$findings" ] || fail "appstreamcli $1 fails: $said"
    echo "appstreamcli $1 (homepage ${homepage:-none}): $said"
}

# has_homepage HOMEPAGE FILE: FILE gives that homepage, escaped for XML, or none.
has_homepage() {
    local urls
    urls=$(grep -F '<url ' "$2" || true)
    if [ -z "$1" ]; then
        [ -z "$urls" ] || fail "$2 gives an address, though the build has none: $urls"
    else
        [ "$(sed 's/^ *//' <<< "$urls")" = "<url type=\"homepage\">${1//&/&amp;}</url>" ] ||
            fail "$2 does not give exactly the homepage $1: ${urls:-no url}"
    fi
}

validate "$homepage" validate "$metainfo"
validate "$homepage" validate-tree "$prefix"
has_homepage "$homepage" "$metainfo"

# What the validator lets pass unsaid: the project's licence and the content rating.
declare -A elements=(
    ["<id>$id</id>"]="the id $id"
    ['<project_license>MIT</project_license>']="the project licence MIT"
    ['<developer id="org.example">']="the developer with an id"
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

# configure NAME HOMEPAGE: configures the source afresh into $work/NAME with that
# homepage (nothing is built: the metainfo and CPack's settings are written at configure
# time); the output is left in $work/NAME.log.
configure() {
    "$cmake" -S "$source" -B "$work/$1" -G "$generator" -DFLOOD_TESTS=OFF -DFLOOD_BENCHMARKS=OFF \
        "-DFLOOD_HOMEPAGE=$2" > "$work/$1.log" 2>&1
}
# An address with a query, whose & the XML must escape; example.org is no one's site.
sample=https://flood.example.org/?from=listing\&lang=en
for address in "" "$sample"; do
    name=with-${address:+an-}address
    configure "$name" "$address" || fail "the configure with FLOOD_HOMEPAGE=\"$address\" fails: $(tail -n 20 "$work/$name.log")"
    listing=$work/$name/$id.metainfo.xml
    validate "$address" validate "$listing"
    has_homepage "$address" "$listing"
    field=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "\(.*\)")$/\1/p' "$work/$name/CPackConfig.cmake")
    [ "$field" = "$address" ] || fail "with FLOOD_HOMEPAGE=\"$address\" the package's Homepage is \"$field\""
done
for typo in flood.example.org "https://flood.example.org/a b" "https://flood.example.org/<a>" ftp://flood.example.org/; do
    ! configure refused "$typo" || fail "the configure takes \"$typo\" as the homepage"
    grep -q 'FLOOD_HOMEPAGE is not a plain http:// or https:// address' "$work/refused.log" ||
        fail "the configure with FLOOD_HOMEPAGE=\"$typo\" fails otherwise than by refusing it: $(tail -n 20 "$work/refused.log")"
    rm -rf "$work/refused"
done
echo "the metainfo validates, gives the homepage ${homepage:-(none)} and lists flood $version of $date;" \
     "configured with and without an address it validates, and what is no address is refused"
