# Sourced by the scripts that ship a file CPack makes (deb.sh, arm.sh, windows.sh).
#
#   pack PRESET DIR PATTERN
#
# configures and builds PRESET (CMakePresets.json), has its package preset make its file
# afresh in DIR, and prints the path of the one file that matches PATTERN; on a failure
# says why, under PRESET, and exits.
pack() {
    local preset=$1 dir=$2 pattern=$3 said made
    cmake --preset "$preset" >/dev/null || { echo "configuring the preset $preset failed" >&2; exit 1; }
    cmake --build --preset "$preset" -j"$(nproc)" >/dev/null ||
        { echo "building the preset $preset failed" >&2; exit 1; }
    # The pattern stays unquoted: it is a glob.
    rm -f "$dir"/$pattern
    said=$(cpack --preset "$preset" 2>&1) || { echo "$said" >&2; exit 1; }
    made=("$dir"/$pattern)
    [ -f "${made[0]}" ] || { echo "$preset: cpack made no $pattern" >&2; exit 1; }
    realpath "${made[0]}"
}
