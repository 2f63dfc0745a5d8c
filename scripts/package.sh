#!/usr/bin/env bash
# Builds the Debian package: a release build without tests or benchmarks, then CPack.
# Prints the path of the .deb, which `apt-get install ./flood_<version>_<arch>.deb`
# installs with its dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
. scripts/pack.sh
install_packages "${PACKAGE_PACKAGES[@]}"
build=build/package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DFLOOD_TESTS=OFF -DFLOOD_BENCHMARKS=OFF >/dev/null
pack package "$build" 'flood_*.deb' -G DEB
