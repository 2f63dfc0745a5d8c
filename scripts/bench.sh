#!/usr/bin/env bash
# Builds the benchmarks and runs them; each prints its ratios to its baseline last.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_packages "${TEST_PACKAGES[@]}"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$(nproc)"
for bench in flood_bench text_bench; do
    build/release/bench/$bench "$@"
done
