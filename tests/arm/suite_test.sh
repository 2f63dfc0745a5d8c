#!/usr/bin/env bash
# Configures the project afresh with fakes of all that the ARM suites look for, so that
# the test means the same whichever ARM toolchains the machine has: dpkg-architecture
# on a PATH of the test's own, a dpkg, a cross compiler that builds and an emulator for
# each architecture, given as the suites' cache entries:
#   - a dpkg that lists no foreign architecture: AUTO succeeds, one line for each ARM
#     suite says how to enable its architecture, and the closing table shows the suite
#     off; ON stops configure with that line;
#   - an emulator that fails: AUTO names its own first error line, for each architecture.
# The other optional suites stay OFF, the E2E suite among them: the ARM suites need it,
# so their line names it too, and no ARM build is ever set up here.
# Usage: suite_test.sh CMAKE SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/../install/common.sh"
cmake=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

others=(-DFLOOD_E2E_TESTS=OFF -DFLOOD_WEB_TESTS=OFF -DFLOOD_WINE_TESTS=OFF -DFLOOD_FUZZ_TESTS=OFF
        -DFLOOD_PACKAGE_TESTS=OFF -DFLOOD_WORKFLOWS_TESTS=OFF -DFLOOD_RELEASE_TESTS=OFF -DFLOOD_BENCHMARKS=OFF)
# configure NAME ARGUMENT...: the status of a fresh configure, its output in $work/NAME.log.
configure() {
    local name=$1
    shift
    PATH="$work/bin:$PATH" "$cmake" -S "$source" -B "$work/$name" "${others[@]}" "${fakes[@]}" "$@" \
        > "$work/$name.log" 2>&1
}
# expect_in NAME TEXT: the configure said TEXT, which CMake may have broken over lines.
expect_in() {
    tr '\n' ' ' < "$work/$1.log" | tr -s ' ' | grep -qF -- "$2" || fail "$1: configure did not say \"$2\"; it said:
$(cat "$work/$1.log")"
}
# fake NAME BODY: an executable shell script $work/NAME.
fake() {
    printf '#!/bin/sh\n%s\n' "$2" > "$work/$1"
    chmod +x "$work/$1"
}

# dpkg-architecture names the triplets, as Debian's does.
mkdir "$work/bin"
fake bin/dpkg-architecture '[ "$1 $3" = "-a -qDEB_HOST_MULTIARCH" ] || { echo "fake dpkg-architecture: $*" >&2; exit 2; }
case $2 in arm64) echo aarch64-linux-gnu ;; armhf) echo arm-linux-gnueabihf ;; *) exit 2 ;; esac'
# A cross compiler that builds: it writes the program that -o names.
fake g++ 'while [ $# -gt 1 ]; do [ "$1" = -o ] && exec touch "$2"; shift; done
echo "fake g++: no -o" >&2; exit 1'
fake qemu 'exit 0'
fakes=(-DFLOOD_ARM64_CXX="$work/g++" -DFLOOD_ARMHF_CXX="$work/g++"
       -DFLOOD_ARM64_QEMU="$work/qemu" -DFLOOD_ARMHF_QEMU="$work/qemu")
# dpkg as it is on a machine with no foreign architecture, and with both ARM ones.
fake dpkg-none '[ "$1" = --print-foreign-architectures ] || exit 2'
fake dpkg-both '[ "$1" = --print-foreign-architectures ] || exit 2
echo arm64; echo armhf'

unknown=(-DFLOOD_DPKG="$work/dpkg-none")
configure unknown-auto "${unknown[@]}" || fail "AUTO without the architectures stopped configure"
for arch in arm64 armhf; do
    name=${arch^^}
    expect_in unknown-auto "Suite $name off: the $arch program under qemu-user needs the E2E suite (see its line), the architecture $arch in dpkg (dpkg --add-architecture $arch && apt-get update)"
    [ "$(grep -c "Suite $name off" "$work/unknown-auto.log")" -eq 1 ] || fail "not one line for the suite $name"
    grep -qE -- "--   $name +AUTO +off: lacks the E2E suite, the architecture $arch in dpkg" "$work/unknown-auto.log" ||
        fail "the table does not show $name off: $(grep -- "--   $name " "$work/unknown-auto.log")"
done
if configure unknown-on "${unknown[@]}" -DFLOOD_ARM64_TESTS=ON; then
    fail "ON without the architecture did not stop configure"
fi
expect_in unknown-on "FLOOD_ARM64_TESTS=ON, but the arm64 program under qemu-user needs the E2E suite (see its line), the architecture arm64 in dpkg"

# An emulator that is there but cannot run the program, where all else is found.
fake qemu-aarch64 'echo "qemu-aarch64: Could not open the program: broken emulator" >&2; exit 1'
fake qemu-arm 'echo "qemu-arm: Could not open the program: broken emulator" >&2; exit 1'
configure broken-auto -DFLOOD_DPKG="$work/dpkg-both" -DFLOOD_ARM64_QEMU="$work/qemu-aarch64" \
    -DFLOOD_ARMHF_QEMU="$work/qemu-arm" || fail "AUTO with a broken emulator stopped configure"
for qemu in arm64:qemu-aarch64 armhf:qemu-arm; do
    arch=${qemu%%:*} qemu=${qemu#*:}
    expect_in broken-auto "Suite ${arch^^} off: "
    expect_in broken-auto "a $qemu that runs a $arch program (it says: $qemu: Could not open the program: broken emulator)"
done
echo "the ARM suites say how to enable their architecture, and stop configure when required"