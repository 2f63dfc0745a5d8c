#!/usr/bin/env bash
# Builds the benchmarks and runs them: the flood against its baseline, the overlay-sized
# text draw, the whole frame loop in a real window against its baseline, the whole flood
# in headless Chromium against the desktop's, and the time per frame of the Windows build
# under Wine against the desktop's; each that needs a display on a private X server of
# its own, as the end-to-end tests start it (tests/process/).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/install_packages.sh
. scripts/lib/path_from.sh
. scripts/lib/presets.sh
install_packages_for bench
# The Windows program and the page that the benchmarks run are their presets' builds,
# which the bench build brings up to date; the Windows build takes the SDL for Windows
# where its script leaves it.
path_from bash scripts/windows-sdl.sh >/dev/null
build=$(preset_build bench)
bench=$build/bench
on_private_display=$build/with-private-xserver
"$bench/flood_bench" "$@"
"$bench/text_bench" "$@"
"$on_private_display" "$bench/frame_bench" "$@"
"$bench/end_phase_bench" "$@"
"$on_private_display" "$bench/web_bench" "$@"
"$bench/wine_bench" "$@"
