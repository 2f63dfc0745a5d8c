#!/usr/bin/env bash
# No child of a test outlives it: a small CTest project of three tests, each of which
# starts children through the test code's one way (tests/process/child_process.h) and then
# returns, fails, or hangs until ctest's timeout kills it. After ctest has run them,
# no process carrying the marker that this test put in ctest's environment is left.
# Usage: children_test.sh CMAKE CTEST FIXTURE
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
cmake=$1
ctest=$2
fixture=$3
work=$(scratch_dir)
marker=FLOOD_CHILDREN_TEST_RUN
mark=$$-$RANDOM-$RANDOM
timeout_s=3
gone_s=10   # for the reaper to end what ctest left

finish_test() {
    local p _
    leftovers "$marker=$mark" | while read -r p _; do kill -KILL "$p" 2>/dev/null || true; done
}
at_exit finish_test

mkdir "$work/project"
cat > "$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.16)
project(children NONE)
enable_testing()
foreach(ending returns fails hangs)
  add_test(NAME \${ending} COMMAND [[$fixture]] \${ending})
endforeach()
set_tests_properties(hangs PROPERTIES TIMEOUT $timeout_s)
CMAKE
"$cmake" -S "$work/project" -B "$work/build" > "$work/configure.log" 2>&1 ||
    fail "the fixture project did not configure: $(cat "$work/configure.log")"

status=0
(cd "$work/build" && env "$marker=$mark" FLOOD_FIXTURE_LOG="$work/started" "$ctest" --output-on-failure) \
    > "$work/ctest.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "ctest passed the failing and the hanging test: $(cat "$work/ctest.log")"
grep -q "returns .*Passed" "$work/ctest.log" || fail "the test that returns did not pass: $(cat "$work/ctest.log")"
grep -q "fails .*Exception\|fails .*Failed" "$work/ctest.log" ||
    fail "the test that fails did not fail: $(cat "$work/ctest.log")"
grep -q "hangs .*Timeout" "$work/ctest.log" || fail "ctest did not time the hanging test out: $(cat "$work/ctest.log")"
for ending in returns fails hangs; do
    grep -qx "started $ending" "$work/started" 2>/dev/null ||
        fail "the test that $ending did not start its children: $(cat "$work/ctest.log")"
done

tenths=0
while [ -n "$(leftovers "$marker=$mark")" ] && [ "$tenths" -lt $((gone_s * 10)) ]; do
    sleep 0.1
    tenths=$((tenths + 1))
done
left=$(leftovers "$marker=$mark")
[ -z "$left" ] || fail "left running $gone_s s after ctest ended:
$left"
echo "ok: nothing that the three tests started is left"
