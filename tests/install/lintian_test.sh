#!/usr/bin/env bash
# Lintian finds no error and no warning in the package the package test made, and none
# of the info-level tags that mark a binary built or stripped otherwise than Debian's:
# any hardening tag (no PIE, RELRO, immediate binding or fortified calls) and the
# sections that dh_strip removes. Other info tags are shown with the test's output.
# Usage: lintian_test.sh PACKAGE_DIR
set -euo pipefail
. "$(dirname "$0")/common.sh"
out=$1
command -v lintian >/dev/null || fail "lintian is missing (package lintian)"
debs=("$out"/flood_*.deb)
if [ ! -f "${debs[0]}" ]; then
    echo "SKIPPED: the package test made no package in $out"
    exit 77
fi
[ ${#debs[@]} -eq 1 ] || fail "more than one package in $out: ${debs[*]}"

# Lintian warns when it runs as root, as the tests and CI may.
options=(--display-info)
[ "$(id -u)" -ne 0 ] || options+=(--allow-root)
said=$(lintian "${options[@]}" "${debs[0]}" 2>&1) || [ $? -eq 2 ] || fail "lintian failed: $said"
! grep -E '^[EW]: ' <<< "$said" >&2 || fail "lintian reports errors or warnings"
! grep -E '^[A-Z]: [^ ]+: (hardening-[a-z-]+|binary-has-unneeded-section)( |$)' <<< "$said" >&2 ||
    fail "lintian finds the binary not hardened or not stripped as Debian's are"
! grep -vE '^[A-Z]: ' <<< "$said" | grep . >&2 || fail "lintian says more than tags"
echo "lintian: $(basename "${debs[0]}"): ${said:-no tags}"
