#!/usr/bin/env bash
# Configures the project afresh with fakes of all that the ARM suites look for, so that
# the test means the same whichever ARM toolchains, emulators and builds the machine
# has: dpkg-architecture on a PATH of the test's own, a dpkg, a dpkg-deb and an emulator
# given as the suites' cache entries, and the cmake that configures each ARM preset in a
# folder of the test's (fresh_configure.sh):
#   - a dpkg that lists no foreign architecture, and a preset that cannot configure: AUTO
#     succeeds, one line for each ARM suite says how to enable its architecture and
#     names what the preset's configure said, and the closing table shows the suite off;
#     ON stops configure with that line;
#   - a preset that configures and builds its probe, and an emulator that fails on that
#     probe: AUTO names the emulator's own first error line, for each architecture;
#   - the ARM build's toolchain with a dpkg-architecture that cannot name the
#     architecture: configure stops, naming the package that the table gives for it.
# The other optional suites stay off, the E2E suite among them: the ARM suites need it,
# so their line names it too, and no ARM program is ever set up here.
# Usage: suite_test.sh CMAKE SOURCE_DIR ARCH...
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
[ $# -ge 3 ] || fail "usage: suite_test.sh CMAKE SOURCE_DIR ARCH..."
cmake=$1 source=$2
shift 2
architectures=("$@")
. "$(dirname "$0")/../configure/fresh_configure.sh"
configure_path=$work/bin

# fake NAME BODY: an executable shell script $work/NAME (the library's fake_program).
fake() {
    fake_program "$work/$1" "$2"
}

# dpkg-architecture names a triplet for each architecture, whose processor names the
# emulator: qemu-guestARCH.
mkdir "$work/bin"
fake bin/dpkg-architecture '[ "$1 $3" = "-a -qDEB_HOST_MULTIARCH" ] || { echo "fake dpkg-architecture: $*" >&2; exit 2; }
echo "guest$2-linux-gnu"'
fake qemu 'exit 0'
fake dpkg-deb 'exit 0'
fakes=(-DFLOOD_DPKG_DEB="$work/dpkg-deb")
for arch in "${architectures[@]}"; do
    fakes+=("-DFLOOD_${arch^^}_TESTS=AUTO" "-DFLOOD_${arch^^}_QEMU=$work/qemu")
done
# A preset's cmake that configures, noting its calls: the list of what the preset ships,
# and the probe when it is asked to build it.
fake presets-configuring "echo \"\$*\" >> '$work/presets.calls'
case \"\$1\" in
    --preset) mkdir -p '$work/presets/'\"\$2\"
              echo '$work/presets/'\"\$2/flood_1.0_\$2.deb\" > '$work/presets/'\"\$2/shipped-files.txt\" ;;
    --build) [ \"\$3 \$4\" = '--target flood_guest_probe' ] || exit 2
             touch \"\$2/flood-probe\" ;;
    *) exit 2 ;;
esac"
# dpkg as it is on a machine with no foreign architecture, and with all the ARM ones.
fake dpkg-none '[ "$1" = --print-foreign-architectures ] || exit 2'
fake dpkg-all "[ \"\$1\" = --print-foreign-architectures ] || exit 2
printf '%s\\n' ${architectures[*]}"

unknown=(-DFLOOD_DPKG="$work/dpkg-none")
configure unknown-auto "${unknown[@]}" || fail "AUTO without the architectures stopped configure"
for arch in "${architectures[@]}"; do
    name=${arch^^}
    expect_in unknown-auto "Suite $name off: the $arch program under qemu-user needs the E2E suite (see its line), the architecture $arch in dpkg (dpkg --add-architecture $arch && apt-get update), the $arch preset's build (its configure says: no preset builds in a test of configure, and all that it said is in $work/unknown-auto/platforms/$arch-configure.log)"
    [ "$(grep -c "Suite $name off" "$work/unknown-auto.log")" -eq 1 ] || fail "not one line for the suite $name"
    grep -qE -- "--   $name +AUTO +off: lacks the E2E suite, the architecture $arch in dpkg, the $arch preset's build" \
        "$work/unknown-auto.log" || fail "the table does not show $name off: $(grep -- "--   $name " "$work/unknown-auto.log")"
done
first=${architectures[0]}
if configure unknown-on "${unknown[@]}" "-DFLOOD_${first^^}_TESTS=ON"; then
    fail "ON without the architecture did not stop configure"
fi
expect_in unknown-on "FLOOD_${first^^}_TESTS=ON, but the $first program under qemu-user needs the E2E suite (see its line), the architecture $first in dpkg"
expect_in unknown-on "the $first preset's build (its configure says:"

# An emulator that is there but cannot run the build's probe, where all else is found:
# each fake says what it was given.
broken=(-DFLOOD_DPKG="$work/dpkg-all" -DFLOOD_PRESETS_CMAKE="$work/presets-configuring")
for arch in "${architectures[@]}"; do
    fake "qemu-guest$arch" "echo \"\$*\" >> '$work/qemu-guest$arch.ran'
echo 'qemu-guest$arch: Could not open the program: broken emulator' >&2; exit 1"
    broken+=("-DFLOOD_${arch^^}_QEMU=$work/qemu-guest$arch")
done
configure broken-auto "${broken[@]}" || fail "AUTO with a broken emulator stopped configure"
# What makes the probe pass: the table's line for it, ARCH the architecture.
runs=$(. "$source/scripts/lib/needs.sh"; read_needs && packages_named probe:runs)
for arch in "${architectures[@]}"; do
    expect_in broken-auto "Suite ${arch^^} off: the $arch program under qemu-user needs the E2E suite (see its line), a qemu-guest$arch that runs a $arch program (it says: qemu-guest$arch: Could not open the program: broken emulator) (${runs//ARCH/$arch})"
    [ "$(cat "$work/qemu-guest$arch.ran")" = "$work/presets/$arch/flood-probe" ] ||
        fail "qemu-guest$arch was not given the build's probe alone: $(cat "$work/qemu-guest$arch.ran")"
    grep -qxF -- "--build $work/presets/$arch --target flood_guest_probe" "$work/presets.calls" ||
        fail "the $arch preset's probe was not built: $(cat "$work/presets.calls")"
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
echo "the ARM suites (${architectures[*]}) say how to enable their architecture and what their preset lacks, and stop configure when required; the toolchain names what brings dpkg-architecture"
