#!/usr/bin/env bash
# Builds the Debian package: a release build without tests or benchmarks, then CPack.
# Prints the path of the .deb, which `apt-get install ./flood_<version>_<arch>.deb`
# installs with its dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_packages "${PACKAGE_PACKAGES[@]}"
build=build/package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DFLOOD_TESTS=OFF -DFLOOD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
rm -f "$build"/flood_*.deb
said=$(cd "$build" && cpack -G DEB 2>&1) || { echo "$said" >&2; exit 1; }
deb=("$build"/flood_*.deb)
[ -f "${deb[0]}" ] || { echo "package: cpack made no package" >&2; exit 1; }
realpath "${deb[0]}"
