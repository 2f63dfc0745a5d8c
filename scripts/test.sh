#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test headless: once in an
# optimized build and once under AddressSanitizer and UndefinedBehaviorSanitizer (the
# presets every-test and sanitize). The set-up fetches all that the tests need from
# outside (packages, the SDL for Windows' source, the workflow linter), so that ctest
# itself needs no network. Every optional suite is required (ON): a missing tool stops
# the run instead of leaving a suite out.
# Each long step starts with a line that says what it does and about how long it takes
# on a machine with 2 cores.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/install_packages.sh
. scripts/lib/path_from.sh
. scripts/lib/presets.sh

# A line before each long step, with the time since the run began.
step() {
    echo "==> [$(time_since 0)] $*"
}

step "the packages that the platforms' builds need, from apt (on a fresh system 0.5 to 0.9 GB, about 1 to 3 min)"
install_packages_for platforms
# The rest of the packages come while the platforms build: dpkg unpacks them on one core
# and leaves the others to the compilers. A run that stops early lets apt finish first,
# since dpkg stopped halfway leaves the system's packages to be mended by hand.
step "the packages that the tests need besides, from apt, while the platforms build (on a fresh system about 0.5 GB, about 3.5 to 4 min)"
install_packages_for test &
test_packages=$!
background=("$test_packages")
trap 'wait "${background[@]}" 2>/dev/null || true' EXIT
# The every-test preset finds the SDL for Windows in the prefix that its script names.
step "the SDL for Windows (fetched and built once into a cache outside the clone, about 1.5 min beside apt)"
path_from bash scripts/windows-sdl.sh >/dev/null

jobs=$(nproc)
# What each long step said, kept apart from the builds.
logs=build/test-logs
mkdir -p "$logs"
# Shows the end of LOG and says that WHAT failed, where all that it said is.
failed_with_log() {
    tail -n 30 "$1" >&2
    echo "$2 failed; all that it said is in $1" >&2
}
# Configures PRESET, showing its table of suites and what cmake warns of (its stderr);
# on a failure all that it said stays in its log.
configure() {
    local preset=$1 log=$logs/$1-configure.log
    if ! cmake --preset "$preset" > "$log"; then
        echo "configure of the preset $preset failed; all that it said is in $log" >&2
        return 1
    fi
    awk '/^-- Optional suites:$/ { table = 1; print; next } table && /^--   / { print; next } { table = 0 }' "$log"
}
build() {
    cmake --build --preset "$1" -j"$jobs"
}

# Each platform is built once, by its preset's workflow, into that preset's folder: what
# ships from there is what the every-test build's suites test, and what the release test
# compares a release with. So they are built as a release builds them: with its umask,
# and each package with the release's time, not a SOURCE_DATE_EPOCH of the caller's.
platform() {
    local preset=$1 log=$logs/$1-workflow.log
    if ! (umask 022 && unset SOURCE_DATE_EPOCH && workflow_files "$preset") > /dev/null 2> "$log"; then
        failed_with_log "$log" "the workflow of the preset $preset"
        return 1
    fi
}
step "the amd64 package (the demo preset, about 10 s on 2 cores)"
platform demo
step "the Windows program, its zip and its test programs (the windows preset, about 10 s on 2 cores)"
platform windows
step "the page (the web preset, about 10 s on 2 cores)"
platform web
for arch in "${ARM_ARCHITECTURES[@]}"; do
    step "the $arch program, its unit tests and its package (the $arch preset, about 40 s on 2 cores)"
    platform "$arch"
done

step "waiting for the tests' packages"
if ! wait "$test_packages"; then
    echo "installing the packages that the tests need failed" >&2
    exit 1
fi
# The every-test preset finds the linter in the folder where it installs by default.
bash tests/workflows/install_linter.sh

step "configuring the every-test build"
configure every-test
step "building the every-test build: the program and its tests (about 1.5 min on 2 cores)"
build every-test
step "configuring the sanitizer build"
configure sanitize

# The every-test build's tests leave the processor idle at times, waiting on windows,
# browsers and Wine: the sanitizer build, at the lowest priority, takes that time.
sanitize_log=$logs/sanitize-build.log
step "building the sanitizer build at the lowest priority beside the every-test build's tests (log in $sanitize_log)"
nice -n 19 cmake --build --preset sanitize -j"$jobs" > "$sanitize_log" 2>&1 &
sanitize_build=$!
background+=("$sanitize_build")
step "the every-test build's tests (about 9 to 13 min on 2 cores): ReleaseIsReproducible builds a whole release from the source tarball, about 4 min; it starts first, and the others run beside it"
ctest --preset every-test -j"$jobs"
step "waiting for the sanitizer build"
if ! wait "$sanitize_build"; then
    failed_with_log "$sanitize_log" "building the sanitizer build"
    exit 1
fi
step "the sanitizer build's tests (about 1 min on 2 cores)"
ctest --preset sanitize -j"$jobs"
step "every test passed"
