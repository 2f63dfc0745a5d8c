#!/usr/bin/env bash
# Configures the project afresh with an optional suite whose tool is missing or broken:
#   - AUTO: configure succeeds, one line says what the suite lacks and what brings it,
#     and the closing table shows the suite off;
#   - ON: configure stops, naming what is missing;
#   - a tool that is present but broken: AUTO names the tool's own first error line, and
#     ON stops with it;
#   - a state that an option does not take stops configure; an empty option follows
#     FLOOD_SUITES;
#   - each program, header and python3 module of the suite's lines in the table of needs
#     (one of the test's own), missing, is named with its line's packages; a table that
#     its reader cannot read stops configure, naming the line;
#   - a suite that requires another that is off names it.
# The other optional suites stay off (fresh_configure.sh), so that only the suite under
# test is looked into.
# Usage: suites_test.sh CMAKE SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
cmake=$1 source=$2
. "$(dirname "$0")/fresh_configure.sh"

# A missing linter: the workflow lint, with a Node.js of the test's own, so that the
# linter is all it lacks whether the machine has Node.js or not.
node=$work/node
fake_program "$node" 'exit 0'
missing=(-DFLOOD_NODE="$node" -DFLOOD_WORKFLOW_LINTER="$work/no-linter")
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
fake_program "$broken" 'echo "note: starting up"
echo "clang++: error: this compiler is broken" >&2
exit 1'
brokenargs=(-DFLOOD_CLANGXX="$broken")
configure broken-auto "${brokenargs[@]}" -DFLOOD_FUZZ_TESTS=AUTO || fail "AUTO with a broken tool stopped configure"
expect_in broken-auto "Suite FUZZ off: "
expect_in broken-auto "(it says: clang++: error: this compiler is broken)"
if configure broken-on "${brokenargs[@]}" -DFLOOD_FUZZ_TESTS=ON; then
    fail "ON with a broken tool did not stop configure"
fi
expect_in broken-on "FLOOD_FUZZ_TESTS=ON, but"

# A state the option does not take, in a suite's option or in FLOOD_SUITES, which an
# empty option follows.
if configure wrong "${brokenargs[@]}" -DFLOOD_FUZZ_TESTS=MAYBE; then
    fail "FLOOD_FUZZ_TESTS=MAYBE did not stop configure"
fi
expect_in wrong "FLOOD_FUZZ_TESTS is 'MAYBE'; it takes AUTO, ON or OFF"
if configure wrong-all "${brokenargs[@]}" -DFLOOD_SUITES=MAYBE; then
    fail "FLOOD_SUITES=MAYBE did not stop configure"
fi
expect_in wrong-all "FLOOD_SUITES is 'MAYBE'; it takes AUTO, ON or OFF"
# FLOOD_SUITES=OFF, as fresh_configure.sh gives, leaves out a suite whose option is empty;
# AUTO looks into it.
configure all-off "${missing[@]}" -DFLOOD_WORKFLOWS_TESTS= || fail "FLOOD_SUITES=OFF stopped configure"
expect_not_in all-off "Suite WORKFLOWS off"
grep -qE -- '--   WORKFLOWS +OFF +off: FLOOD_WORKFLOWS_TESTS=OFF' "$work/all-off.log" ||
    fail "the table does not show WORKFLOWS off by FLOOD_SUITES: $(grep -- '--   WORKFLOWS ' "$work/all-off.log")"
configure all-auto "${missing[@]}" -DFLOOD_WORKFLOWS_TESTS= -DFLOOD_SUITES=AUTO ||
    fail "FLOOD_SUITES=AUTO with a missing tool stopped configure"
expect_in all-auto "Suite WORKFLOWS off: the forge's workflows checked by actionlint needs actionlint"
grep -qE -- '--   WORKFLOWS +AUTO +off: lacks .*actionlint' "$work/all-auto.log" ||
    fail "the table does not show WORKFLOWS off under FLOOD_SUITES=AUTO"

# What a suite looks for from the table of needs: a table of the test's own, whose
# program, header and module no machine has, each named with the packages that its line
# gives.
table=$work/needs.txt
cat > "$table" <<'TABLE'
# The test's own table.
need WORKFLOWS,list    program:NODE=flood-test-no-program|flood-test-no-other  pkg-a
need WORKFLOWS         header:flood-test/no-header.h      pkg-b pkg-c
need WORKFLOWS         python:flood_test_no_module        pkg-d pkg-e pkg-f
need list              program:flood-test-not-for-suites  pkg-g
TABLE
configure table "${missing[@]}" -DFLOOD_NODE= -DFLOOD_WORKFLOWS_TESTS=AUTO -DFLOOD_NEEDS_TABLE="$table" ||
    fail "AUTO with the test's table stopped configure"
expect_in table "Suite WORKFLOWS off: the forge's workflows checked by actionlint needs flood-test-no-program or flood-test-no-other (package pkg-a), the header flood-test/no-header.h (packages pkg-b and pkg-c), python3's module flood_test_no_module (packages pkg-d, pkg-e and pkg-f), actionlint in"
expect_not_in table "flood-test-not-for-suites"
# A table that its reader cannot read stops configure with what the reader says.
echo "odd line" >> "$table"
if configure odd-table "${missing[@]}" -DFLOOD_NEEDS_TABLE="$table"; then
    fail "a table with a line of an unknown kind did not stop configure"
fi
expect_in odd-table "$table:6: no line of the kind 'odd'"

# A suite that requires another: the Windows program's needs the window's suite.
configure requires -DFLOOD_WINE_TESTS=AUTO || fail "AUTO with a required suite off stopped configure"
expect_in requires "Suite WINE off: the Windows program under Wine needs the E2E suite (see its line)"
grep -qE -- '--   WINE +AUTO +off: lacks the E2E suite' "$work/requires.log" ||
    fail "the table does not show WINE off for the E2E suite"
echo "every suite state behaves"
