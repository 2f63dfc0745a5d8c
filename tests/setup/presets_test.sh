#!/usr/bin/env bash
# Where a preset builds and the files that a platform preset ships (scripts/lib/presets.sh),
# in a checkout of its own, against a fake cmake:
#   - workflow_files runs the preset's workflow in the checkout, with all that it said
#     on stderr, and prints the lines of the list that the preset's build writes
#     (shipped-files.txt in its folder), in their order; it fails, printing no file,
#     when the workflow fails (with pipefail or without), writes no list, or lists a file
#     that is not there;
#   - preset_build passes its options to configure, builds the preset, prints its folder,
#     and fails when configure (showing what it said) or the build fails.
# Usage: presets_test.sh SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
source=$1
work=$(scratch_dir)
checkout=$work/checkout
mkdir -p "$checkout/scripts/lib"
cp "$source/scripts/lib/presets.sh" "$checkout/scripts/lib/"
web=$checkout/build/web

# The fake cmake: it prints FAKE_SAYS and ends with FAKE_STATUS, a build with
# FAKE_BUILD_STATUS; a workflow writes FAKE_LIST, where it is set, as the web preset's
# list. It notes the folder that it runs in and its arguments in FAKE_CALLS.
mkdir "$work/bin"
cat > "$work/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
echo "$PWD: $*" >> "$FAKE_CALLS"
if [ "$1" = --build ]; then
    echo "[100%] Built target flood"
    exit "${FAKE_BUILD_STATUS:-0}"
fi
if [ "$1" = --workflow ] && [ -n "${FAKE_LIST+set}" ]; then
    mkdir -p "$FAKE_WEB"
    printf '%b' "$FAKE_LIST" > "$FAKE_WEB/shipped-files.txt"
fi
printf '%b' "$FAKE_SAYS"
exit "${FAKE_STATUS:-0}"
FAKE
chmod +x "$work/bin/cmake"
mkdir -p "$web"
touch "$web/flood-1.0-web.zip" "$web/flood-1.0.html"
shipped="$web/flood-1.0-web.zip\n$web/flood-1.0.html\n"
workflow_says="Executing workflow step 3 of 3: package preset \"web\"\n"

# call NAME PIPEFAIL FUNCTION ARGUMENT...: the function in a shell of its own, started
# elsewhere than the checkout, under set -eu and with pipefail on or off; its stdout in
# $work/NAME.out, its stderr in $work/NAME.err, its status in $status.
call() {
    local name=$1 pipefail=$2
    shift 2
    : > "$work/$name.calls"
    rm -f "$web/shipped-files.txt"
    status=0
    (cd "$work" && FAKE_CALLS=$work/$name.calls FAKE_WEB=$web PATH="$work/bin:$PATH" bash -c '
        set -eu
        [ "$1" = on ] && set -o pipefail
        . "$2/scripts/lib/presets.sh"
        shift 2
        "$@"' call "$pipefail" "$checkout" "$@") > "$work/$name.out" 2> "$work/$name.err" || status=$?
}

# ---- workflow_files ----------------------------------------------------------------------
FAKE_LIST=$shipped FAKE_SAYS=$workflow_says call made on workflow_files web
[ "$status" -eq 0 ] || fail "workflow_files failed where the workflow made its files: $(cat "$work/made.err")"
printf '%s\n' "$web/flood-1.0-web.zip" "$web/flood-1.0.html" > "$work/wanted"
cmp -s "$work/wanted" "$work/made.out" ||
    fail "workflow_files printed '$(cat "$work/made.out")', not the zip and the page in the list's order"
grep -qF 'package preset "web"' "$work/made.err" || fail "workflow_files did not pass on what the workflow said"
grep -qxF -- "$checkout: --workflow --preset web" "$work/made.calls" ||
    fail "workflow_files ran cmake as $(cat "$work/made.calls"), not the web preset's workflow in the checkout"
echo "workflow_files prints the files that the preset's list names"

# name, pipefail, the list that the workflow writes ('-': none), its status, what stderr
# must hold
failures=(
    "failed|on|$shipped|3|the workflow of the preset web failed"
    "failed-no-pipefail|off|$shipped|3|the workflow of the preset web failed"
    "no-list|on|-|0|the preset web wrote no list of the files that it ships ($web/shipped-files.txt)"
    "empty-list|on||0|the preset web wrote no list of the files that it ships ($web/shipped-files.txt)"
    "missing|on|$web/gone.zip\n|0|the preset web ships $web/gone.zip, which is not there"
)
for case in "${failures[@]}"; do
    IFS='|' read -r name pipefail list code said <<< "$case"
    if [ "$list" = - ]; then
        FAKE_SAYS=$workflow_says FAKE_STATUS=$code call "$name" "$pipefail" workflow_files web
    else
        FAKE_LIST=$list FAKE_SAYS=$workflow_says FAKE_STATUS=$code call "$name" "$pipefail" workflow_files web
    fi
    [ "$status" -ne 0 ] || fail "$name: workflow_files succeeded"
    [ ! -s "$work/$name.out" ] || fail "$name: workflow_files printed '$(cat "$work/$name.out")'"
    grep -qxF "$said" "$work/$name.err" || fail "$name: workflow_files did not say '$said': $(cat "$work/$name.err")"
    echo "workflow_files fails: $name"
done

# ---- preset_build ----------------------------------------------------------------------
FAKE_SAYS="-- Configuring done\n" call built on preset_build classic --fresh
[ "$status" -eq 0 ] || fail "preset_build failed: $(cat "$work/built.err")"
[ "$(cat "$work/built.out")" = "$checkout/build/classic" ] ||
    fail "preset_build printed '$(cat "$work/built.out")', not $checkout/build/classic"
grep -qxF -- "$checkout: --preset classic --fresh" "$work/built.calls" ||
    fail "preset_build configured with $(cat "$work/built.calls")"
grep -q -- "^$checkout: --build --preset classic -j" "$work/built.calls" ||
    fail "preset_build built with $(cat "$work/built.calls")"
grep -qF "Built target" "$work/built.err" || fail "preset_build kept the build's output from stderr"
echo "preset_build configures and builds the preset, and prints its folder"

FAKE_SAYS="CMake Error: a broken preset\n" FAKE_STATUS=1 call unconfigured on preset_build classic
[ "$status" -ne 0 ] && [ ! -s "$work/unconfigured.out" ] || fail "preset_build went on after configure failed"
grep -qF "CMake Error: a broken preset" "$work/unconfigured.err" &&
    grep -qF "configuring the preset classic failed" "$work/unconfigured.err" ||
    fail "preset_build did not show what the failed configure said: $(cat "$work/unconfigured.err")"
FAKE_SAYS="-- Configuring done\n" FAKE_BUILD_STATUS=2 call unbuilt on preset_build classic
[ "$status" -ne 0 ] && [ ! -s "$work/unbuilt.out" ] || fail "preset_build printed a folder after its build failed"
grep -qF "building the preset classic failed" "$work/unbuilt.err" || fail "preset_build did not say that the build failed"
echo "preset_build fails when configure or the build fails"
