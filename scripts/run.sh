#!/usr/bin/env bash
# Installs what the demo needs, builds it and opens it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/install_packages.sh
install_packages_for run
cmake --preset demo >/dev/null
cmake --build --preset demo -j"$(nproc)"
exec build/demo/flood
