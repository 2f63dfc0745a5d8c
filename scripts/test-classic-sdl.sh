#!/usr/bin/env bash
# Builds and runs the tests against the classic SDL 1.2 without installing it: the
# library that scripts/classic-sdl.sh builds for this machine from Debian 12's libsdl1.2
# source (on any release: Debian 13 gives sdl12-compat the classic packages' names), found
# through pkg-config and loaded through LD_LIBRARY_PATH, so the installed
# libsdl1.2-compat-dev stays as it is. It stops, naming what it found, unless both the
# build and the programs it makes take the classic library.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/install_packages.sh
. scripts/lib/path_from.sh
. scripts/lib/presets.sh
install_packages_for test

CLASSIC_VERSION=1.2.15
LIBRARY=libSDL-1.2.so.0

fail() {
    echo "test-classic-sdl: $*" >&2
    exit 1
}

prefix=$(path_from bash scripts/classic-sdl.sh host)
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
export LD_LIBRARY_PATH=$prefix/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
found=$(pkg-config --modversion sdl) || fail "pkg-config finds no sdl in $PKG_CONFIG_PATH"
[ "$found" = "$CLASSIC_VERSION" ] ||
    fail "pkg-config finds SDL $found ($(pkg-config --variable=libdir sdl)), not the classic $CLASSIC_VERSION"

# PROGRAM loads the library of the classic prefix, as the loader resolves it here.
loads_classic() {
    local program=$1 loaded
    loaded=$(ldd "$program") || fail "ldd cannot read $program"
    loaded=$(awk -v name="$LIBRARY" '$1 == name { print $3 }' <<< "$loaded")
    [ -n "$loaded" ] || fail "$program loads no $LIBRARY"
    [ "$(realpath "$loaded")" = "$(realpath "$prefix/lib/$LIBRARY")" ] ||
        fail "$program loads $loaded ($(realpath "$loaded")), not the classic SDL in $prefix/lib"
}

# The classic preset leaves out the suites of the other platforms' builds (the packages,
# the Windows program, the page), which the host's SDL does not make: their tests stay in
# scripts/test.sh. A cache that another SDL configured is dropped (--fresh), so that
# pkg-config's answer above is the one that the build takes.
build=$(preset_build classic --fresh)
loads_classic "$build/flood"
loads_classic "$build/tests/display_tests"
echo "test-classic-sdl: the build and its tests take SDL $found from $prefix/lib"
ctest --preset classic -j"$(nproc)"
