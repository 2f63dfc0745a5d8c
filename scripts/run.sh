#!/usr/bin/env bash
# Installs what the demo needs, builds it and opens it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/install_packages.sh
. scripts/lib/presets.sh
install_packages_for run
build=$(preset_build demo)
exec "$build/flood"
