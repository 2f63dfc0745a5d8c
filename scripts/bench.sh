#!/usr/bin/env bash
# Builds the benchmarks and runs them: the flood against its baseline, the overlay-sized
# text draw, the whole frame loop in a real window under Xvfb against its baseline, the
# whole flood in headless Chromium against the desktop's under Xvfb, and the time per
# frame of the Windows build under Wine against the desktop's (on an Xvfb of its own).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
. scripts/path_from.sh
install_packages "${BENCH_PACKAGES[@]}"
windows_sdl=$(path_from bash scripts/windows-sdl.sh)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DFLOOD_WINDOWS_SDL="$windows_sdl" \
    -DFLOOD_WEB_TESTS=ON -DFLOOD_WINE_TESTS=ON -DFLOOD_E2E_TESTS=ON >/dev/null
cmake --build build/release -j"$(nproc)"
build/release/bench/flood_bench "$@"
build/release/bench/text_bench "$@"
xvfb-run -a -s "-screen 0 1024x768x24" build/release/bench/frame_bench "$@"
xvfb-run -a -s "-screen 0 1024x768x24" build/release/bench/web_bench "$@"
build/release/bench/wine_bench "$@"
