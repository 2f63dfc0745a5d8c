#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test headless: once in a
# release build and once under AddressSanitizer and UndefinedBehaviorSanitizer. The
# end-to-end tests start their own Xvfb. The release build also builds the page and the
# Windows program (with SDL for Windows, made once by scripts/windows-sdl.sh) and tests
# them in headless Chromium and under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_packages "${TEST_PACKAGES[@]}"
windows_sdl=$(bash scripts/windows-sdl.sh | tail -n 1)

jobs=$(nproc)
configure_and_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
}
configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DFLOOD_WINDOWS_SDL="$windows_sdl"
configure_and_build build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLOOD_SANITIZE=ON -DFLOOD_BENCHMARKS=OFF

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
ctest --test-dir build/release -j"$jobs" --output-on-failure
ctest --test-dir build/sanitize -j"$jobs" --output-on-failure
