#!/usr/bin/env bash
# Configures the project afresh as on a machine where dpkg does not know the ARM
# architectures (a dpkg that lists no foreign one), and with an emulator that fails:
#   - AUTO: configure succeeds, one line for each ARM suite says how to enable its
#     architecture and names its packages, and the closing table shows the suite off;
#   - ON: configure stops with that line;
#   - a broken emulator: AUTO names its own first error line.
# The other optional suites stay OFF, but the E2E suite, which the ARM suites need.
# Usage: suite_test.sh CMAKE SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/../install/common.sh"
cmake=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

others=(-DFLOOD_WEB_TESTS=OFF -DFLOOD_WINE_TESTS=OFF -DFLOOD_FUZZ_TESTS=OFF -DFLOOD_PACKAGE_TESTS=OFF
        -DFLOOD_WORKFLOWS_TESTS=OFF -DFLOOD_RELEASE_TESTS=OFF -DFLOOD_BENCHMARKS=OFF)
# configure NAME ARGUMENT...: the status of a fresh configure, its output in $work/NAME.log.
configure() {
    local name=$1
    shift
    "$cmake" -S "$source" -B "$work/$name" "${others[@]}" "$@" > "$work/$name.log" 2>&1
}
# expect_in NAME TEXT: the configure said TEXT, which CMake may have broken over lines.
expect_in() {
    tr '\n' ' ' < "$work/$1.log" | tr -s ' ' | grep -qF -- "$2" || fail "$1: configure did not say \"$2\"; it said:
$(cat "$work/$1.log")"
}

# dpkg as it is on a machine with no foreign architecture.
dpkg=$work/dpkg
printf '#!/bin/sh\n[ "$1" = --print-foreign-architectures ] && exit 0\nexec dpkg "$@"\n' > "$dpkg"
chmod +x "$dpkg"
unknown=(-DFLOOD_DPKG="$dpkg")
configure unknown-auto "${unknown[@]}" || fail "AUTO without the architectures stopped configure"
for arch in arm64 armhf; do
    name=${arch^^}
    expect_in unknown-auto "Suite $name off: the $arch program under qemu-user needs the architecture $arch in dpkg (dpkg --add-architecture $arch && apt-get update)"
    [ "$(grep -c "Suite $name off" "$work/unknown-auto.log")" -eq 1 ] || fail "not one line for the suite $name"
    grep -qE -- "--   $name +AUTO +off: lacks the architecture $arch in dpkg" "$work/unknown-auto.log" ||
        fail "the table does not show $name off: $(grep -- "--   $name " "$work/unknown-auto.log")"
done
if configure unknown-on "${unknown[@]}" -DFLOOD_ARM64_TESTS=ON; then
    fail "ON without the architecture did not stop configure"
fi
expect_in unknown-on "FLOOD_ARM64_TESTS=ON, but the arm64 program under qemu-user needs the architecture arm64 in dpkg"

# An emulator that is there but cannot run the program.
qemu=$work/qemu-aarch64
printf '#!/bin/sh\necho "qemu-aarch64: Could not open the program: broken emulator" >&2\nexit 1\n' > "$qemu"
chmod +x "$qemu"
configure broken-auto -DFLOOD_ARM64_QEMU="$qemu" -DFLOOD_ARMHF_TESTS=OFF || fail "AUTO with a broken emulator stopped configure"
expect_in broken-auto "Suite ARM64 off: "
expect_in broken-auto "(it says: qemu-aarch64: Could not open the program: broken emulator)"
echo "the ARM suites say how to enable their architecture, and stop configure when required"
