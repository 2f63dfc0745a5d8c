#!/usr/bin/env bash
# Builds the Debian package: the demo preset (a release build without tests or
# benchmarks), then its package preset. Prints the path of build/package/'s .deb, which
# `apt-get install ./flood_<version>_<arch>.deb` installs with its dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/install_packages.sh
. scripts/lib/pack_preset.sh
install_packages_for deb
pack demo build/package 'flood_*.deb'
