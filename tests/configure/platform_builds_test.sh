#!/usr/bin/env bash
# Configures the project afresh with the suites that test another platform's build (WINE
# and WEB), whose preset's configure, run by a fake cmake in a folder of the test's,
# fails or succeeds:
#   - fails, AUTO: one line names the preset's build, the first error that its configure
#     gave and the log that holds all of it, and the table shows the suite off for it;
#   - fails, ON: configure stops with that line;
#   - succeeds: the preset is configured from the source folder, once, and not named.
# The other optional suites stay off (fresh_configure.sh), so that only the suite under
# test is looked into.
# Usage: platform_builds_test.sh CMAKE SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
cmake=$1 source=$2
. "$(dirname "$0")/fresh_configure.sh"

# A preset's cmake that configures: it notes where and how it ran in $work/calls, and
# writes the list of the files that the preset ships.
cat > "$work/configuring-cmake" <<FAKE
#!/usr/bin/env bash
echo "\$PWD: \$*" >> "$work/calls"
[ "\$1" = --preset ] || exit 2
mkdir -p "$work/presets/\$2"
printf '%s\n' "$work/presets/\$2/flood-1.0-\$2.zip" "$work/presets/\$2/flood-1.0.html" \
    > "$work/presets/\$2/shipped-files.txt"
FAKE
chmod +x "$work/configuring-cmake"
first_error="no preset builds in a test of configure"

# check_suite SUITE PRESET
check_suite() {
    local suite=$1 preset=$2 name=${1,,}
    local line="the $preset preset's build (its configure says: $first_error, and all that it said is in"

    configure "$name-auto" -D"FLOOD_${suite}_TESTS=AUTO" || fail "$suite: AUTO with a preset that fails stopped configure"
    expect_in "$name-auto" "$line $work/$name-auto/platforms/$preset-configure.log)"
    [ "$(grep -c "Suite $suite off" "$work/$name-auto.log")" -eq 1 ] || fail "$suite: not one line for the suite"
    grep -qE -- "--   $suite +AUTO +off: lacks .*the $preset preset's build" "$work/$name-auto.log" ||
        fail "$suite: the table does not show the suite off for its preset's build"
    grep -qF "$first_error" "$work/$name-auto/platforms/$preset-configure.log" ||
        fail "$suite: the log of the preset's configure does not hold what it said"

    if configure "$name-on" -D"FLOOD_${suite}_TESTS=ON"; then
        fail "$suite: ON with a preset that fails did not stop configure"
    fi
    expect_in "$name-on" "FLOOD_${suite}_TESTS=ON, but"
    expect_in "$name-on" "$line"

    : > "$work/calls"
    configure "$name-configured" -D"FLOOD_${suite}_TESTS=AUTO" -DFLOOD_PRESETS_CMAKE="$work/configuring-cmake" ||
        fail "$suite: AUTO with a preset that configures stopped configure"
    expect_not_in "$name-configured" "the $preset preset's build"
    [ "$(cat "$work/calls")" = "$source: --preset $preset" ] ||
        fail "$suite: the preset was not configured once from the source folder: $(cat "$work/calls")"
}
check_suite WINE windows
check_suite WEB web
echo "the platform suites name their preset's build, and configure it"
