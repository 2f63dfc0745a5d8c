#!/usr/bin/env bash
# Configures the project afresh with fakes of all that the ARM suites look for, so that
# the test means the same whichever ARM toolchains, emulators and builds the machine
# has: dpkg-architecture on a PATH of the test's own, and a dpkg, a dpkg-deb, an emulator
# and a build folder for each architecture, given as the suites' cache entries:
#   - a dpkg that lists no foreign architecture, and no build: AUTO succeeds, one line
#     for each ARM suite says how to enable its architecture and names the workflow
#     that makes its build, and the closing table shows the suite off; ON stops
#     configure with that line;
#   - a build of another version: the line names this version's package alone;
#   - an emulator that fails on the build's probe: AUTO names its own first error line,
#     for each architecture;
#   - the ARM build's toolchain with a dpkg-architecture that cannot name the
#     architecture: configure stops, naming the package that the table gives for it.
# The other optional suites stay off, the E2E suite among them: the ARM suites need it,
# so their line names it too, and no ARM program is ever set up here.
# Usage: suite_test.sh CMAKE SOURCE_DIR VERSION ARCH...
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
[ $# -ge 4 ] || fail "usage: suite_test.sh CMAKE SOURCE_DIR VERSION ARCH..."
cmake=$1 source=$2 version=$3
shift 3
architectures=("$@")
. "$(dirname "$0")/../configure/fresh_configure.sh"
configure_path=$work/bin

# fake NAME BODY: an executable shell script $work/NAME (the library's fake_program).
fake() {
    fake_program "$work/$1" "$2"
}
# build NAME ARCH VERSION: a build folder $work/NAME with what the ARM build makes for
# the host's tests, its package of VERSION among them.
build() {
    mkdir -p "$work/$1"
    touch "$work/$1/flood_$3_$2.deb" "$work/$1/flood-fixed-time.so" "$work/$1/hardening-flags.txt" \
          "$work/$1/flood-probe"
}
made="flood_${version}_ARCH.deb, flood-fixed-time.so, hardening-flags.txt, flood-probe"

# dpkg-architecture names a triplet for each architecture, whose processor names the
# emulator: qemu-guestARCH.
mkdir "$work/bin"
fake bin/dpkg-architecture '[ "$1 $3" = "-a -qDEB_HOST_MULTIARCH" ] || { echo "fake dpkg-architecture: $*" >&2; exit 2; }
echo "guest$2-linux-gnu"'
fake qemu 'exit 0'
fake dpkg-deb 'exit 0'
fakes=(-DFLOOD_DPKG_DEB="$work/dpkg-deb")
for arch in "${architectures[@]}"; do
    fakes+=("-DFLOOD_${arch^^}_TESTS=AUTO" "-DFLOOD_${arch^^}_QEMU=$work/qemu" "-DFLOOD_${arch^^}_BUILD=$work/none-$arch")
done
# dpkg as it is on a machine with no foreign architecture, and with all the ARM ones.
fake dpkg-none '[ "$1" = --print-foreign-architectures ] || exit 2'
fake dpkg-all "[ \"\$1\" = --print-foreign-architectures ] || exit 2
printf '%s\\n' ${architectures[*]}"

unknown=(-DFLOOD_DPKG="$work/dpkg-none")
configure unknown-auto "${unknown[@]}" || fail "AUTO without the architectures stopped configure"
for arch in "${architectures[@]}"; do
    name=${arch^^}
    expect_in unknown-auto "Suite $name off: the $arch program under qemu-user needs the E2E suite (see its line), the architecture $arch in dpkg (dpkg --add-architecture $arch && apt-get update), the $arch preset's ${made//ARCH/$arch} in FLOOD_${name}_BUILD ($work/none-$arch) (cmake --workflow --preset $arch)"
    [ "$(grep -c "Suite $name off" "$work/unknown-auto.log")" -eq 1 ] || fail "not one line for the suite $name"
    grep -qE -- "--   $name +AUTO +off: lacks the E2E suite, the architecture $arch in dpkg, the $arch preset's " \
        "$work/unknown-auto.log" || fail "the table does not show $name off: $(grep -- "--   $name " "$work/unknown-auto.log")"
done
first=${architectures[0]}
if configure unknown-on "${unknown[@]}" "-DFLOOD_${first^^}_TESTS=ON"; then
    fail "ON without the architecture did not stop configure"
fi
expect_in unknown-on "FLOOD_${first^^}_TESTS=ON, but the $first program under qemu-user needs the E2E suite (see its line), the architecture $first in dpkg"
expect_in unknown-on "(cmake --workflow --preset $first)"

# A build of another version: only this version's package is missing.
build "old-$first" "$first" "0.$version"
configure old-auto -DFLOOD_DPKG="$work/dpkg-all" "-DFLOOD_${first^^}_BUILD=$work/old-$first" ||
    fail "AUTO with an old build stopped configure"
expect_in old-auto "needs the E2E suite (see its line), the $first preset's flood_${version}_$first.deb in FLOOD_${first^^}_BUILD ($work/old-$first) (cmake --workflow --preset $first)"

# An emulator that is there but cannot run the build's probe, where all else is found:
# each fake says what it was given.
broken=(-DFLOOD_DPKG="$work/dpkg-all")
for arch in "${architectures[@]}"; do
    build "build-$arch" "$arch" "$version"
    fake "qemu-guest$arch" "echo \"\$*\" >> '$work/qemu-guest$arch.ran'
echo 'qemu-guest$arch: Could not open the program: broken emulator' >&2; exit 1"
    broken+=("-DFLOOD_${arch^^}_QEMU=$work/qemu-guest$arch" "-DFLOOD_${arch^^}_BUILD=$work/build-$arch")
done
configure broken-auto "${broken[@]}" || fail "AUTO with a broken emulator stopped configure"
# What makes the probe pass: the table's line for it, ARCH the architecture.
runs=$(. "$source/scripts/lib/needs.sh"; read_needs && packages_named probe:runs)
for arch in "${architectures[@]}"; do
    expect_in broken-auto "Suite ${arch^^} off: the $arch program under qemu-user needs the E2E suite (see its line), a qemu-guest$arch that runs a $arch program (it says: qemu-guest$arch: Could not open the program: broken emulator) (${runs//ARCH/$arch})"
    [ "$(cat "$work/qemu-guest$arch.ran")" = "$work/build-$arch/flood-probe" ] ||
        fail "qemu-guest$arch was not given the build's probe alone: $(cat "$work/qemu-guest$arch.ran")"
done
# The ARM build's toolchain, where dpkg-architecture cannot name the architecture, stops
# configure and names what brings it as the table of needs says: here a table whose line
# for it names a package of its own.
sed -E 's/^(need .* program:dpkg-architecture +).*/\1dpkg-dev-of-the-table/' "$source/scripts/needs.txt" \
    > "$work/needs.txt"
grep -q ' dpkg-dev-of-the-table$' "$work/needs.txt" || fail "the table has no line for program:dpkg-architecture"
mkdir "$work/bin-unnamed"
fake bin-unnamed/dpkg-architecture 'echo "dpkg-architecture: unknown architecture" >&2; exit 2'
if configure_path=$work/bin-unnamed configure toolchain-unnamed --toolchain "$source/cmake/arm-toolchain.cmake" \
        -DFLOOD_DEBIAN_ARCH="$first" -DFLOOD_NEEDS_TABLE="$work/needs.txt"; then
    fail "the toolchain went on with an architecture that dpkg-architecture cannot name"
fi
expect_in toolchain-unnamed "dpkg-architecture cannot name the architecture '$first' (package dpkg-dev-of-the-table)"
echo "the ARM suites (${architectures[*]}) say how to enable their architecture and make their build, and stop configure when required; the toolchain names what brings dpkg-architecture"
