#!/usr/bin/env bash
# Builds the Debian package of this machine's architecture: the demo preset's workflow (a
# release build without tests or benchmarks, then its package). Prints the package's
# path, which `sudo apt-get install` installs with its dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/install_packages.sh
. scripts/lib/presets.sh
install_packages_for deb >&2
workflow_files demo
