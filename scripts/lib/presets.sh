# shellcheck shell=bash
# Sourced by the scripts that build a preset: where a preset builds, and the files that a
# platform preset ships.
#
#   preset_folder PRESET
#
# prints PRESET's folder: a folder of its name in the checkout's build/, where the base
# preset of CMakePresets.json puts every preset.
#
#   folder=$(preset_build PRESET [CONFIGURE_OPTION...])
#
# configures PRESET with the options given and builds it on every processor, all that
# both say on standard error, and prints its folder. Fails, saying why, when either fails.
#
#   workflow_files PRESET
#
# runs PRESET's workflow (CMakePresets.json: configure, build, then the package step,
# which makes the files that ship), on every processor, with all that it says on
# standard error, and prints the path of each file that the preset ships, one a line:
# the list that its build writes beside them (cmake/shipped-files.cmake). Fails, saying
# why, when the workflow fails or a file of the list is missing.

# ---- constants -----------------------------------------------------------------------
presets_checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
PRESETS_FOLDER=$presets_checkout/build
# The list of the files that a build ships, as cmake/shipped-files.cmake names it.
SHIPPED_LIST_NAME=shipped-files.txt

preset_folder() {
    printf '%s\n' "$PRESETS_FOLDER/$1"
}

preset_build() {
    local preset=$1
    shift
    (cd "$presets_checkout" && cmake --preset "$preset" "$@") >&2 ||
        { echo "configuring the preset $preset failed" >&2; return 1; }
    (cd "$presets_checkout" && cmake --build --preset "$preset" -j"$(nproc)") >&2 ||
        { echo "building the preset $preset failed" >&2; return 1; }
    preset_folder "$preset"
}

workflow_files() {
    local preset=$1 list file
    list=$(preset_folder "$preset")/$SHIPPED_LIST_NAME
    (cd "$presets_checkout" &&
        CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)} cmake --workflow --preset "$preset") >&2 ||
        { echo "the workflow of the preset $preset failed" >&2; return 1; }
    [ -s "$list" ] || { echo "the preset $preset wrote no list of the files that it ships ($list)" >&2; return 1; }
    while IFS= read -r file; do
        [ -f "$file" ] || { echo "the preset $preset ships $file, which is not there" >&2; return 1; }
    done < "$list"
    cat "$list"
}
