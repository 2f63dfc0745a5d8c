# shellcheck shell=bash
# Sourced by the scripts that build a preset: the one way from a preset (CMakePresets.json,
# which alone names each preset's folder) to its folder and to the files that it ships.
#
#   folder=$(preset_build PRESET [CONFIGURE_OPTION...])
#
# configures PRESET with the options given and builds it on every processor, configure's
# table of suites and the build's output on standard error, and prints the folder that
# configure reports. Fails, saying why, when either step fails; a failed configure shows
# all that it said.
preset_build() {
    local preset=$1 said folder
    shift
    said=$(cmake --preset "$preset" "$@") ||
        { printf '%s\n' "$said" >&2; echo "configuring the preset $preset failed" >&2; return 1; }
    suites_table <<< "$said" >&2
    folder=$(sed -n 's/^-- Build files have been written to: //p' <<< "$said" | tail -n 1)
    [ -d "$folder" ] || { echo "configuring the preset $preset named no folder" >&2; return 1; }
    cmake --build --preset "$preset" -j"$(nproc)" >&2 || { echo "building the preset $preset failed" >&2; return 1; }
    printf '%s\n' "$folder"
}

#   suites_table < CONFIGURE_OUTPUT
#
# prints the table of suites with which configure's output closes (cmake/suites.cmake),
# its heading and its lines; nothing where it has none.
suites_table() {
    awk '/^-- Optional suites:$/ { table = 1; print; next } table && /^--   / { print; next } { table = 0 }'
}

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
