# shellcheck shell=bash
# Sourced by the scripts that build what a platform ships (deb.sh, arm.sh, windows.sh,
# web.sh) and by the test command: the one way from a platform's preset to its files.
#
#   workflow_files PRESET
#
# runs PRESET's workflow (CMakePresets.json: configure, build, then the package step,
# which makes the files that ship, in the preset's folder), on every processor, with all
# that it says on standard error, and prints the path of each file that the package step
# made, one a line: the files that CPack reports, less the description of a zip that its
# External generator writes beside it (a .json). Fails, saying why, when the workflow
# fails or reports no file.
workflow_files() {
    local preset=$1 log status made file
    log=$(mktemp)
    # Shown as it comes, and kept to be read; the workflow's status, whatever pipefail says.
    { CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)} cmake --workflow --preset "$preset" 2>&1 &&
        echo 0 > "$log.status" || echo $? > "$log.status"; } | tee "$log" >&2
    status=$(cat "$log.status")
    made=$(sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$log" | grep -v '\.json$' || true)
    rm -f "$log" "$log.status"
    if [ "$status" -ne 0 ]; then
        echo "the workflow of the preset $preset failed (status $status)" >&2
        return 1
    fi
    if [ -z "$made" ]; then
        echo "the workflow of the preset $preset made no file to ship" >&2
        return 1
    fi
    while IFS= read -r file; do
        [ -f "$file" ] || { echo "the preset $preset reported $file, which is not there" >&2; return 1; }
    done <<< "$made"
    printf '%s\n' "$made"
}
