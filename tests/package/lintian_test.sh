#!/usr/bin/env bash
# Lintian finds no error and no warning in the package DEB, and none of the info-level
# tags that mark a binary built or stripped otherwise than Debian's: any hardening tag
# (no PIE, RELRO, immediate binding or fortified calls) and the sections that dh_strip
# removes. Other info tags are shown with the test's output. Lintian (from Debian 13 on)
# warns of any warning that appstreamcli validate-tree finds, and AppStream 1.0 warns of
# a listing without a homepage: that tag passes only while the build has no homepage
# (HOMEPAGE empty), and only when the package's own tree has that one finding.
# Usage: lintian_test.sh DEB HOMEPAGE
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
deb=$1 homepage=$2
need lintian
[ -f "$deb" ] || fail "no package $deb"

# Lintian warns when it runs as root, as the tests and CI may.
options=(--display-info)
[ "$(id -u)" -ne 0 ] || options+=(--allow-root)
said=$(lintian "${options[@]}" "$deb" 2>&1) || [ $? -eq 2 ] || fail "lintian failed: $said"
appstream_tag='^W: flood: appstream-metadata-validation-failed( |$)'
if [ -z "$homepage" ] && grep -qE "$appstream_tag" <<< "$said"; then
    tree=$(unpack_deb "$deb")
    found=$(appstreamcli validate-tree --no-net --no-color "$tree" 2>&1) || true
    findings=$(grep -E '^ *[EWIP]: ' <<< "$found" || true)
    [ -n "$findings" ] && ! grep -vE '^ *W: .*: url-homepage-missing$' <<< "$findings" >&2 ||
        fail "lintian's appstream-metadata-validation-failed is not only the missing homepage: $found"
    echo "lintian: appstream-metadata-validation-failed is appstreamcli's url-homepage-missing, as the build has no homepage"
    said=$(grep -vE "$appstream_tag" <<< "$said" || true)
fi
! grep -E '^[EW]: ' <<< "$said" >&2 || fail "lintian reports errors or warnings"
! grep -E '^[A-Z]: [^ ]+: (hardening-[a-z-]+|binary-has-unneeded-section)( |$)' <<< "$said" >&2 ||
    fail "lintian finds the binary not hardened or not stripped as Debian's are"
! grep -vE '^[A-Z]: ' <<< "$said" | grep . >&2 || fail "lintian says more than tags"
echo "lintian: $(basename "$deb"): ${said:-no tags}"
