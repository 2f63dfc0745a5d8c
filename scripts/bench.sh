#!/usr/bin/env bash
# Builds the benchmarks and runs them; each prints its ratios to its baseline last.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_packages "${TEST_PACKAGES[@]}"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$(nproc)"
build/release/bench/flood_bench "$@"
