#!/usr/bin/env bash
# Configures the project afresh with the suites that test another platform's build (WINE
# and WEB) pointed at a build folder of that platform's preset that is empty, that lacks
# one file, or that holds every file the tests take:
#   - AUTO: one line names the files the folder lacks, the folder and the workflow that
#     makes them, and the suite is off; a complete folder is not named at all;
#   - ON: configure stops with that line.
# The other optional suites stay off (fresh_configure.sh), so that only the suite under
# test is looked into.
# Usage: platform_builds_test.sh CMAKE SOURCE_DIR VERSION
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
cmake=$1 source=$2 version=$3
. "$(dirname "$0")/fresh_configure.sh"

# check_suite SUITE VARIABLE PRESET LEFT_OUT FILE...: the suite's folder variable, the
# preset that makes the folder, the file left out of the partial folder, and the files
# that the tests take from it.
check_suite() {
    local suite=$1 variable=$2 preset=$3 left_out=$4
    shift 4
    local files=("$@") name=${suite,,}
    local empty="$work/$name empty" partial="$work/$name partial" complete="$work/$name complete"
    mkdir -p "$empty" "$partial" "$complete"
    local file
    for file in "${files[@]}"; do
        : > "$complete/$file"
        [ "$file" = "$left_out" ] || : > "$partial/$file"
    done
    local remedy="(cmake --workflow --preset $preset)"

    configure "$name-empty" -D"FLOOD_${suite}_TESTS=AUTO" -D"$variable=$empty" ||
        fail "$suite: AUTO with an empty build folder stopped configure"
    local listed
    listed=$(printf '%s, ' "${files[@]}")
    expect_in "$name-empty" "the $preset preset's ${listed%, } in $variable ($empty) $remedy"
    [ "$(grep -c "Suite $suite off" "$work/$name-empty.log")" -eq 1 ] || fail "$suite: not one line for the suite"
    grep -qE -- "--   $suite +AUTO +off: lacks .*$variable" "$work/$name-empty.log" ||
        fail "$suite: the table does not show the suite off for its build folder"

    configure "$name-partial" -D"FLOOD_${suite}_TESTS=AUTO" -D"$variable=$partial" ||
        fail "$suite: AUTO with a partial build folder stopped configure"
    expect_in "$name-partial" "the $preset preset's $left_out in $variable ($partial) $remedy"

    if configure "$name-on" -D"FLOOD_${suite}_TESTS=ON" -D"$variable=$empty"; then
        fail "$suite: ON with an empty build folder did not stop configure"
    fi
    expect_in "$name-on" "FLOOD_${suite}_TESTS=ON, but"
    expect_in "$name-on" "$remedy"

    configure "$name-complete" -D"FLOOD_${suite}_TESTS=AUTO" -D"$variable=$complete" ||
        fail "$suite: AUTO with a complete build folder stopped configure"
    expect_not_in "$name-complete" "$variable"
    expect_not_in "$name-complete" "--preset $preset"
}
check_suite WINE FLOOD_WINDOWS_BUILD windows seeding-probe.exe \
    "flood-$version-windows-x64.zip" flood-fixed-time.exe platform-probe.exe seeding-probe.exe session-holder.exe
check_suite WEB FLOOD_WEB_BUILD web flood.wasm index.html flood.js flood.wasm flood.html
echo "the platform suites name their preset's build"
