#!/usr/bin/env bash
# Builds the demo for 64-bit Windows: SDL 1.2 for Windows (scripts/windows-sdl.sh, cached),
# then the windows preset's workflow, the program through the MinGW-w64 toolchain file,
# which takes that SDL's prefix from the same script, then its zip. Prints the zip's path.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/install_packages.sh
. scripts/lib/path_from.sh
. scripts/lib/presets.sh
install_packages_for windows >&2
path_from bash scripts/windows-sdl.sh >/dev/null
workflow_files windows
