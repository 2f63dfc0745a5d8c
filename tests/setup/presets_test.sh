#!/usr/bin/env bash
# The one way from a preset to its folder and its files (scripts/lib/presets.sh), against
# a fake cmake that says what CMake and CPack say:
#   - workflow_files prints each file that CPack reports, in its order, but the External
#     generator's .json, with all the workflow said on stderr; it fails, printing no
#     file, when the workflow fails (with pipefail or without), reports no file, or
#     reports one that is not there;
#   - preset_build passes its options to configure, shows configure's table of suites
#     and nothing else that configure said, prints the folder that configure reports,
#     and fails when configure (showing what it said) or the build fails.
# Usage: presets_test.sh SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
source=$1
work=$(scratch_dir)

# The fake cmake: FAKE_SAYS is what it prints, FAKE_STATUS its status, FAKE_BUILD_STATUS
# that of a build; it notes its arguments in FAKE_CALLS.
mkdir "$work/bin"
cat > "$work/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
echo "$*" >> "$FAKE_CALLS"
if [ "$1" = --build ]; then
    echo "[100%] Built target flood"
    exit "${FAKE_BUILD_STATUS:-0}"
fi
printf '%b' "$FAKE_SAYS"
exit "${FAKE_STATUS:-0}"
FAKE
chmod +x "$work/bin/cmake"
made=$work/made
mkdir "$made"
touch "$made/flood-1.0-web.zip" "$made/flood-1.0.html" "$made/flood-1.0-web.json"
cpack_says="Executing workflow step 3 of 3: package preset \"web\"\n"
cpack_says+="CPack: - package: $made/flood-1.0-web.json generated.\n"
cpack_says+="CPack: - package: $made/flood-1.0-web.zip generated.\n"
cpack_says+="CPack: - package: $made/flood-1.0.html generated.\n"

# call NAME PIPEFAIL FUNCTION ARGUMENT...: the function in a shell of its own, under set
# -eu and with pipefail on or off; its stdout in $work/NAME.out, its stderr in
# $work/NAME.err, its status in $status.
call() {
    local name=$1 pipefail=$2
    shift 2
    : > "$work/$name.calls"
    status=0
    FAKE_CALLS=$work/$name.calls PATH="$work/bin:$PATH" bash -c '
        set -eu
        [ "$1" = on ] && set -o pipefail
        . "$2/scripts/lib/presets.sh"
        shift 2
        "$@"' call "$pipefail" "$source" "$@" > "$work/$name.out" 2> "$work/$name.err" || status=$?
}

# ---- workflow_files ----------------------------------------------------------------------
FAKE_SAYS=$cpack_says call made on workflow_files web
[ "$status" -eq 0 ] || fail "workflow_files failed where the workflow made its files: $(cat "$work/made.err")"
printf '%s\n' "$made/flood-1.0-web.zip" "$made/flood-1.0.html" > "$work/wanted"
cmp -s "$work/wanted" "$work/made.out" ||
    fail "workflow_files printed '$(cat "$work/made.out")', not the zip and the page in CPack's order"
grep -qF 'package preset "web"' "$work/made.err" || fail "workflow_files did not pass on what the workflow said"
grep -qx -- "--workflow --preset web" "$work/made.calls" || fail "workflow_files ran cmake $(cat "$work/made.calls")"
echo "workflow_files prints the files that the workflow made, without the .json"

# name, pipefail, what the fake says, its status, what stderr must hold
failures=(
    "failed|on|$cpack_says|3|the workflow of the preset web failed (status 3)"
    "failed-no-pipefail|off|$cpack_says|3|the workflow of the preset web failed (status 3)"
    "nothing|on|-- Build files have been written to: $work\n|0|the workflow of the preset web made no file to ship"
    "missing|on|CPack: - package: $made/gone.zip generated.\n|0|the preset web reported $made/gone.zip, which is not there"
)
for case in "${failures[@]}"; do
    IFS='|' read -r name pipefail says code said <<< "$case"
    FAKE_SAYS=$says FAKE_STATUS=$code call "$name" "$pipefail" workflow_files web
    [ "$status" -ne 0 ] || fail "$name: workflow_files succeeded"
    [ ! -s "$work/$name.out" ] || fail "$name: workflow_files printed '$(cat "$work/$name.out")'"
    grep -qxF "$said" "$work/$name.err" || fail "$name: workflow_files did not say '$said': $(cat "$work/$name.err")"
    echo "workflow_files fails: $name"
done

# ---- preset_build ----------------------------------------------------------------------
table_says="-- Optional suites:\n--   E2E        AUTO  on\n--   WEB        AUTO  off: lacks the page\n"
configure_says="-- Looking for SDL\n$table_says-- Configuring done\n-- Build files have been written to: $made\n"
FAKE_SAYS=$configure_says call built on preset_build classic --fresh
[ "$status" -eq 0 ] || fail "preset_build failed: $(cat "$work/built.err")"
[ "$(cat "$work/built.out")" = "$made" ] || fail "preset_build printed '$(cat "$work/built.out")', not $made"
grep -qx -- "--preset classic --fresh" "$work/built.calls" || fail "preset_build configured with $(cat "$work/built.calls")"
grep -q -- "^--build --preset classic -j" "$work/built.calls" || fail "preset_build built with $(cat "$work/built.calls")"
grep -qF "Built target" "$work/built.err" || fail "preset_build kept the build's output from stderr"
printf '%b' "$table_says" > "$work/table"
grep -v "Built target" "$work/built.err" | cmp -s "$work/table" - ||
    fail "preset_build did not show configure's table of suites alone: $(cat "$work/built.err")"
echo "preset_build shows the table of suites and prints the folder that configure reports"

FAKE_SAYS="CMake Error: a broken preset\n" FAKE_STATUS=1 call unconfigured on preset_build classic
[ "$status" -ne 0 ] && [ ! -s "$work/unconfigured.out" ] || fail "preset_build went on after configure failed"
grep -qF "CMake Error: a broken preset" "$work/unconfigured.err" &&
    grep -qF "configuring the preset classic failed" "$work/unconfigured.err" ||
    fail "preset_build did not show what the failed configure said: $(cat "$work/unconfigured.err")"
FAKE_SAYS=$configure_says FAKE_BUILD_STATUS=2 call unbuilt on preset_build classic
[ "$status" -ne 0 ] && [ ! -s "$work/unbuilt.out" ] || fail "preset_build printed a folder after its build failed"
grep -qF "building the preset classic failed" "$work/unbuilt.err" || fail "preset_build did not say that the build failed"
echo "preset_build fails when configure or the build fails"
