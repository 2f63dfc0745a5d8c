#!/usr/bin/env bash
# Configures the project afresh with an optional suite whose tool is missing or broken:
#   - AUTO: configure succeeds, one line says what the suite lacks and what brings it,
#     and the closing table shows the suite off;
#   - ON: configure stops, naming what is missing;
#   - a tool that is present but broken: AUTO names the tool's own first error line, and
#     ON stops with it.
# The other optional suites stay OFF, so that only the suite under test is looked into.
# Usage: suites_test.sh CMAKE SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
cmake=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

others=(-DFLOOD_E2E_TESTS=OFF -DFLOOD_WEB_TESTS=OFF -DFLOOD_WINE_TESTS=OFF -DFLOOD_PACKAGE_TESTS=OFF
        -DFLOOD_RELEASE_TESTS=OFF -DFLOOD_ARM64_TESTS=OFF -DFLOOD_ARMHF_TESTS=OFF -DFLOOD_BENCHMARKS=OFF)
# configure NAME ARGUMENT...: the status of a fresh configure, its output in $work/NAME.log.
configure() {
    local name=$1
    shift
    "$cmake" -S "$source" -B "$work/$name" "${others[@]}" "$@" > "$work/$name.log" 2>&1
}
# expect_in NAME TEXT: the configure said TEXT, which CMake may have broken over lines
# (where it does depends on the folder's name); runs of blanks count as one.
expect_in() {
    local name=$1 text
    text=$(tr -s ' ' <<< "$2")
    tr '\n' ' ' < "$work/$name.log" | tr -s ' ' | grep -qF -- "$text" ||
        fail "$name: configure did not say \"$text\"; it said:
$(cat "$work/$name.log")"
}

# A missing linter: the workflow lint, with a Node.js of the test's own, so that the
# linter is all it lacks whether the machine has Node.js or not.
node=$work/node
printf '#!/bin/sh\nexit 0\n' > "$node"
chmod +x "$node"
missing=(-DFLOOD_FUZZ_TESTS=OFF -DFLOOD_NODE="$node" -DFLOOD_WORKFLOW_LINTER="$work/no-linter")
configure missing-auto "${missing[@]}" -DFLOOD_WORKFLOWS_TESTS=AUTO || fail "AUTO with a missing tool stopped configure"
expect_in missing-auto "Suite WORKFLOWS off: the forge's workflows checked by actionlint needs actionlint in FLOOD_WORKFLOW_LINTER ($work/no-linter) (bash tests/workflows/install_linter.sh $work/no-linter)"
[ "$(grep -c 'Suite WORKFLOWS off' "$work/missing-auto.log")" -eq 1 ] || fail "not one line for the suite"
grep -qE -- '--   WORKFLOWS +AUTO +off: lacks .*actionlint' "$work/missing-auto.log" || fail "the table does not show WORKFLOWS off"
if configure missing-on "${missing[@]}" -DFLOOD_WORKFLOWS_TESTS=ON; then
    fail "ON with a missing tool did not stop configure"
fi
expect_in missing-on "FLOOD_WORKFLOWS_TESTS=ON, but the forge's workflows checked by actionlint needs actionlint in FLOOD_WORKFLOW_LINTER"

# A clang that is present but cannot compile: the fuzzer.
broken=$work/clang++
printf '#!/bin/sh\necho "note: starting up"\necho "clang++: error: this compiler is broken" >&2\nexit 1\n' > "$broken"
chmod +x "$broken"
brokenargs=(-DFLOOD_WORKFLOWS_TESTS=OFF -DFLOOD_CLANGXX="$broken")
configure broken-auto "${brokenargs[@]}" -DFLOOD_FUZZ_TESTS=AUTO || fail "AUTO with a broken tool stopped configure"
expect_in broken-auto "Suite FUZZ off: "
expect_in broken-auto "(it says: clang++: error: this compiler is broken)"
if configure broken-on "${brokenargs[@]}" -DFLOOD_FUZZ_TESTS=ON; then
    fail "ON with a broken tool did not stop configure"
fi
expect_in broken-on "FLOOD_FUZZ_TESTS=ON, but"

# A state the option does not take.
if configure wrong "${brokenargs[@]}" -DFLOOD_FUZZ_TESTS=MAYBE; then
    fail "FLOOD_FUZZ_TESTS=MAYBE did not stop configure"
fi
expect_in wrong "FLOOD_FUZZ_TESTS is 'MAYBE'; it takes AUTO, ON or OFF"
echo "every suite state behaves"
