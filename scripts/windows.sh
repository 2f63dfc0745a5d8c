#!/usr/bin/env bash
# Builds the demo for 64-bit Windows: SDL 1.2 for Windows (scripts/windows-sdl.sh, cached),
# then the program through the MinGW-w64 toolchain file, then the zip. Prints the path of
# build/windows/flood-<version>-windows-x64.zip last.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
. scripts/pack.sh
. scripts/path_from.sh
install_packages "${WINDOWS_PACKAGES[@]}"
sdl=$(path_from bash scripts/windows-sdl.sh)
build=build/windows
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/windows-toolchain.cmake -DFLOOD_WINDOWS_SDL="$sdl" \
    -DCMAKE_BUILD_TYPE=Release -DFLOOD_TESTS=OFF -DFLOOD_BENCHMARKS=OFF >/dev/null
pack windows "$build" 'flood-*-windows-x64.zip'
