#!/usr/bin/env bash
# Cross-builds the demo for one of Debian's ARM architectures (the arch line of
# scripts/needs.txt) with Debian's cross toolchain (the preset of that name, through
# cmake/arm-toolchain.cmake), with its unit tests, and makes its Debian package, whose
# dependencies dpkg-shlibdeps works out against that architecture's libraries.
# Installs what it needs first, enabling the architecture in dpkg where it is not yet.
# Prints the package's path. With SOURCE_DATE_EPOCH set, every file in the package
# carries that time, so that two runs give the same bytes.
# Usage: bash scripts/arm.sh ARCH
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/install_packages.sh
. scripts/lib/presets.sh
arch=${1:-}
if [ $# -ne 1 ] || [[ " ${ARM_ARCHITECTURES[*]} " != *" $arch "* ]]; then
    echo "arm.sh: the one argument is the architecture, $(IFS='|'; echo "${ARM_ARCHITECTURES[*]}"), not '$*'" >&2
    exit 2
fi
install_packages_for arm "$arch" >&2
workflow_files "$arch"
