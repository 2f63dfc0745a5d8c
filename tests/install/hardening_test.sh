#!/usr/bin/env bash
# The program is built with the hardening that Debian's packages get: hardening-check
# finds it a position-independent executable with the stack protector, read-only
# relocations and immediate binding and, in a build type that optimises, fortified libc
# calls. Control-flow protection is not among the flags that Debian's dpkg-buildflags
# gives here, so it is not asked for.
# Usage: hardening_test.sh BINARY fortified|unfortified
set -euo pipefail
. "$(dirname "$0")/common.sh"
binary=$1 fortify=$2
command -v hardening-check >/dev/null || fail "hardening-check is missing (package devscripts)"
case $fortify in
    fortified) options=(--nocfprotection) ;;
    unfortified) options=(--nocfprotection --nofortify) ;;
    *) fail "the second argument is fortified or unfortified, not $fortify" ;;
esac
said=$(hardening-check "${options[@]}" "$binary" 2>&1) || fail "hardening-check finds hardening missing:
$said"
echo "$said"
