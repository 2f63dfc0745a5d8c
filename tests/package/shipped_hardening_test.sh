#!/usr/bin/env bash
# The shipped package's /usr/bin/flood is hardened as hardening_test.sh checks: the
# program taken out of the .deb itself, whose functions the unstripped program of the
# build that made the package names (the package's is stripped).
# Usage: shipped_hardening_test.sh DEB UNSTRIPPED "FLAGS" optimised|unoptimised CXX
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
deb=$1 unstripped=$2 flags=$3 optimiser=$4 cxx=$5
[ -f "$deb" ] || fail "no $deb; cmake --workflow --preset demo makes it"
command -v dpkg-deb >/dev/null || fail "dpkg-deb is missing (package dpkg)"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked" || fail "dpkg-deb cannot unpack $deb"
[ -f "$unpacked/usr/bin/flood" ] || fail "$deb holds no /usr/bin/flood"
bash "$(dirname "$0")/hardening_test.sh" "$unpacked/usr/bin/flood" "$flags" "$optimiser" "$cxx" "$unstripped"
