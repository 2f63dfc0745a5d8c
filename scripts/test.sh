#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test headless: once in a
# release build and once under AddressSanitizer and UndefinedBehaviorSanitizer. The
# set-up fetches all that the tests need from outside (packages, the SDL for Windows'
# source, the workflow linter), so that ctest itself needs no network. Every optional
# suite is required (ON): a missing tool stops the run instead of leaving a suite out.
# Each long step starts with a line that says what it does and about how long it takes
# on a machine with 2 cores.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
. scripts/path_from.sh

# A line before each long step, with the time since the run began.
step() {
    echo "==> [$(time_since 0)] $*"
}

step "the packages that the tests need, from apt (on a fresh system 1.1 to 1.5 GB, about 3 to 4 min)"
install_packages "${TEST_PACKAGES[@]}"
step "the SDL for Windows (fetched and built once into a cache outside the clone, about 70 s)"
windows_sdl=$(path_from bash scripts/windows-sdl.sh)
linter=$PWD/build/workflow-linter
bash tests/workflows/install_linter.sh "$linter"

suites=()
for suite in "${TEST_SUITES[@]}"; do
    suites+=("-DFLOOD_${suite}_TESTS=ON")
done
jobs=$(nproc)
# Configures DIR, showing its table of suites and what cmake warns of (its stderr); on
# a failure all that it said stays in DIR's configure.log.
configure() {
    local dir=$1
    shift
    mkdir -p "$dir"
    if ! cmake -S . -B "$dir" "${suites[@]}" "$@" > "$dir/configure.log"; then
        echo "configure of $dir failed; all that it said is in $dir/configure.log" >&2
        return 1
    fi
    awk '/^-- Optional suites:$/ { table = 1; print; next } table && /^--   / { print; next } { table = 0 }' \
        "$dir/configure.log"
}
build() {
    local dir=$1
    cmake --build "$dir" -j"$jobs"
}

step "configuring the release build"
configure build/release -DCMAKE_BUILD_TYPE=Release -DFLOOD_WINDOWS_SDL="$windows_sdl" \
    -DFLOOD_WORKFLOW_LINTER="$linter"
step "building the release build: the program, its tests, the page, the Windows program and the ARM builds (about 2 min on 2 cores)"
build build/release
step "configuring the sanitizer build"
configure build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLOOD_SANITIZE=ON -DFLOOD_BENCHMARKS=OFF
step "building the sanitizer build (1 to 2 min on 2 cores)"
build build/sanitize

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
step "the release build's tests (about 10 min on 2 cores): ReleaseIsReproducible builds three whole releases and takes a few minutes; it starts first, and the others run beside it"
ctest --test-dir build/release -j"$jobs" --output-on-failure
step "the sanitizer build's tests (about 2 min on 2 cores)"
ctest --test-dir build/sanitize -j"$jobs" --output-on-failure
step "every test passed"
