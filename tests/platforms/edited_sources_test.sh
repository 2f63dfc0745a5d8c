#!/usr/bin/env bash
# The contributor's loop (CONTRIBUTING.md: build the every-test preset, then run its
# tests) tests what the sources make now on every target. In a copy of the tree, with
# the fill's blue changed, one known-grid test of each target fails after the loop: the
# native package's program, the Windows zip under Wine, the arm64 and the armhf package
# under qemu, and the page; with the change reverted, the same loop passes them all.
# Then a source edited after that build stops the same tests at once: the files that the
# last build left are older than the edit (up_to_date.sh), and nothing runs on them.
# Usage: edited_sources_test.sh SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
source=$1

# ---- constants -----------------------------------------------------------------------
EDITED=src/flood/propa.cpp
ORIGINAL_LINE='static constexpr int FillBlue = 255;'
CHANGED_LINE='static constexpr int FillBlue = 200;'
# One test of the known grid on each target; the page's takes its recorded run.
TARGET_TESTS=(
    'Seeds/KnownRun.ShowsExactlyTheFloodOfItsGridAndItsStatistics/APocket'
    'Wine.Seeds/KnownRun.ShowsExactlyTheFloodOfItsGridAndItsStatistics/APocket'
    'Arm64.Seeds/KnownRun.ShowsExactlyTheFloodOfItsGridAndItsStatistics/APocket'
    'Armhf.Seeds/KnownRun.ShowsExactlyTheFloodOfItsGridAndItsStatistics/APocket'
    'Pages/KnownGrid.FinalFrameShowsTheWholeFloodAndItsStatistics/Chromium_Served'
)
# The copy's every-test build leaves out the suites that neither build nor run a target
# (and this test itself, and the release, which needs a git checkout), so that the loop
# costs what a target's tests cost.
LEFT_OUT=(-DFLOOD_BENCHMARKS=OFF -DFLOOD_LOOP_TESTS=OFF -DFLOOD_RELEASE_TESTS=OFF -DFLOOD_FUZZ_TESTS=OFF
          -DFLOOD_WORKFLOWS_TESTS=OFF -DFLOOD_COMPOSITOR_TESTS=OFF -DFLOOD_FIREFOX_TESTS=OFF
          -DFLOOD_PACKAGE_TESTS=OFF)
# Lines of a failed step's output that are shown.
LOG_LINES=40

work=$(scratch_dir)
copy=$work/tree
logs=$work/logs
mkdir -p "$copy" "$logs"

# ---- the copy: the tree as it stands, committed or not, less what git ignores ----------
(cd "$source" && git ls-files -z --cached --others --exclude-standard) |
    (cd "$source" && tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$copy"
[ -f "$copy/$EDITED" ] || fail "the copy of the tree has no $EDITED"

# Replaces the line FROM of the edited source by TO, which must then stand there once.
edit() {
    local from=$1 to=$2
    sed -i "s|^$from\$|$to|" "$copy/$EDITED"
    [ "$(grep -cxF "$to" "$copy/$EDITED")" -eq 1 ] || fail "$EDITED does not hold '$to' once after the edit"
}
# Runs a step of the loop in the copy, all it says into the log NAME; shows its end on a
# failure. Its status is the step's.
step() {
    local name=$1
    shift
    local status=0
    (cd "$copy" && "$@") > "$logs/$name.log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        echo "--- the end of the step $name ($*), status $status:"
        tail -n "$LOG_LINES" "$logs/$name.log"
    fi
    return "$status"
}
jobs=$(nproc)
build() {
    step "$1" cmake --build --preset every-test -j"$jobs" || fail "the build of the copy ($1) failed"
}
# The target tests, as the loop runs them: one run of ctest, named NAME. A test of a table
# has its parameter behind its name.
pattern=$(printf '^%s( |$)|' "${TARGET_TESTS[@]}")
pattern=${pattern%|}
run_tests() {
    step "$1" ctest --preset every-test -j"$jobs" --no-tests=error -R "$pattern"
}
# Whether the log NAME says that TEST failed, as ctest lists a failed test.
failed_in() {
    grep -qE -- " - ${2//./\\.}( .*)? \((Failed|Not Run)\)" "$logs/$1.log"
}

# ---- the change: every target fails -------------------------------------------------------
edit "$ORIGINAL_LINE" "$CHANGED_LINE"
step configure cmake --preset every-test "${LEFT_OUT[@]}" || fail "configuring the copy failed"
build changed-build
if run_tests changed-tests; then
    fail "with the fill's blue changed, the targets' tests passed: they ran on files that the sources no longer make"
fi
for test in "${TARGET_TESTS[@]}"; do
    failed_in changed-tests "$test" || { tail -n "$LOG_LINES" "$logs/changed-tests.log"; fail "with the fill's blue changed, $test did not fail"; }
done
echo "with the fill's blue changed, the test of each target failed"

# ---- the change reverted: every target passes -----------------------------------------
edit "$CHANGED_LINE" "$ORIGINAL_LINE"
build reverted-build
run_tests reverted-tests || fail "with the change reverted, the targets' tests did not pass"
echo "with the change reverted, the test of each target passed"

# ---- an edit after the build: nothing runs on the files it left ---------------------------
touch "$copy/$EDITED"
if run_tests stale-tests; then
    fail "after an edit without a build, the targets' tests passed on the files that the last build left"
fi
grep -qF "older than $EDITED" "$logs/stale-tests.log" ||
    { tail -n "$LOG_LINES" "$logs/stale-tests.log"; fail "the stale run does not say which file is older than $EDITED"; }
for test in "${TARGET_TESTS[@]}"; do
    failed_in stale-tests "$test" || fail "after an edit without a build, $test was not stopped"
done
echo "after an edit without a build, no target's test ran on the files that the last build left"
