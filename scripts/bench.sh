#!/usr/bin/env bash
# Builds the benchmarks and runs them: the flood against its baseline, the overlay-sized
# text draw, the whole frame loop in a real window under Xvfb against its baseline, and
# the whole flood in headless Chromium against the desktop's under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_packages "${BENCH_PACKAGES[@]}"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$(nproc)"
build/release/bench/flood_bench "$@"
build/release/bench/text_bench "$@"
xvfb-run -a -s "-screen 0 1024x768x24" build/release/bench/frame_bench "$@"
xvfb-run -a -s "-screen 0 1024x768x24" build/release/bench/web_bench "$@"
