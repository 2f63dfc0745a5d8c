#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test headless: once in a
# release build and once under AddressSanitizer and UndefinedBehaviorSanitizer. The
# set-up fetches all that the tests need from outside (packages, the SDL for Windows'
# source, the workflow linter), so that ctest itself needs no network. Every optional
# suite is required (ON): a missing tool stops the run instead of leaving a suite out.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
. scripts/path_from.sh
install_packages "${TEST_PACKAGES[@]}"
windows_sdl=$(path_from bash scripts/windows-sdl.sh)
linter=$PWD/build/workflow-linter
bash tests/workflows/install_linter.sh "$linter"

suites=()
for suite in "${TEST_SUITES[@]}"; do
    suites+=("-DFLOOD_${suite}_TESTS=ON")
done
jobs=$(nproc)
configure_and_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" "${suites[@]}" "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
}
configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DFLOOD_WINDOWS_SDL="$windows_sdl" \
    -DFLOOD_WORKFLOW_LINTER="$linter"
configure_and_build build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLOOD_SANITIZE=ON -DFLOOD_BENCHMARKS=OFF

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
ctest --test-dir build/release -j"$jobs" --output-on-failure
ctest --test-dir build/sanitize -j"$jobs" --output-on-failure
