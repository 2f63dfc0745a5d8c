#!/usr/bin/env bash
# Builds the demo for 64-bit Windows: SDL 1.2 for Windows (scripts/windows-sdl.sh, cached),
# then the windows preset, the program through the MinGW-w64 toolchain file, which takes
# that SDL's prefix from the same script, then the zip. Prints the path of
# build/windows/flood-<version>-windows-x64.zip last.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/install_packages.sh
. scripts/lib/pack_preset.sh
. scripts/lib/path_from.sh
install_packages_for windows
path_from bash scripts/windows-sdl.sh >/dev/null
pack windows build/windows 'flood-*-windows-x64.zip'
