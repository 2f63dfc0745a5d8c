#!/usr/bin/env bash
# Builds and runs the tests against the classic SDL 1.2 (Debian's libsdl1.2-dev) without
# installing it: its packages are unpacked into build/classic-sdl and found through
# pkg-config, so the installed libsdl1.2-compat-dev stays as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_packages "${TEST_PACKAGES[@]}"

root=$PWD/build/classic-sdl/root
mkdir -p "$root"
(
    cd build/classic-sdl
    apt-get download libsdl1.2-dev libsdl1.2debian libcaca0 >/dev/null
    for deb in ./*.deb; do dpkg -x "$deb" root; done
)
libdir=$(dirname "$(find "$root" -name sdl.pc | head -n 1)")
sed -i "s|^prefix=.*|prefix=$root/usr|" "$libdir/sdl.pc"
export PKG_CONFIG_PATH=$libdir
export LD_LIBRARY_PATH=$(dirname "$libdir")
# The Windows program is built against SDL for Windows whatever the host's SDL: its tests
# stay in scripts/test.sh.
cmake -S . -B build/classic -DCMAKE_BUILD_TYPE=Release -DFLOOD_BENCHMARKS=OFF -DFLOOD_WINE_TESTS=OFF >/dev/null
cmake --build build/classic -j"$(nproc)"
ctest --test-dir build/classic -j"$(nproc)" --output-on-failure
