#!/usr/bin/env bash
# Builds the Debian package: the demo preset (a release build without tests or
# benchmarks), then its package preset. Prints the path of build/package/'s .deb, which
# `apt-get install ./flood_<version>_<arch>.deb` installs with its dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
. scripts/pack.sh
install_packages "${PACKAGE_PACKAGES[@]}"
pack demo build/package 'flood_*.deb'
