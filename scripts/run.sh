#!/usr/bin/env bash
# Installs what the demo needs, builds it and opens it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_packages "${RUN_PACKAGES[@]}"
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=Release -DFLOOD_TESTS=OFF -DFLOOD_BENCHMARKS=OFF >/dev/null
cmake --build build/demo -j"$(nproc)"
exec build/demo/flood
