#!/usr/bin/env bash
# The ARM program has the hardening that the native one is checked for
# (tests/package/hardening_test.sh), with the flags that its build used and the
# architecture's own dpkg-buildflags to compare them with.
# Usage: hardening_test.sh BINARY FLAGS_FILE ARCH SOURCE_DIR
# FLAGS_FILE, which the ARM build writes, holds the build's hardening flags on its first
# line, whether its build type optimises (optimised or unoptimised) on its second, and
# its C++ compiler on its third.
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
binary=$1 flags_file=$2 arch=$3 source=$4
[ -f "$flags_file" ] || fail "the ARM build wrote no $flags_file"
{ read -r flags && read -r optimiser && read -r cxx; } < "$flags_file" || fail "$flags_file holds not three lines"
DEB_HOST_ARCH=$arch exec bash "$source/tests/package/hardening_test.sh" "$binary" "$flags" "$optimiser" "$cxx"
