# Sourced by the scripts that ship a file CPack makes (package.sh, windows.sh).
#
#   pack NAME BUILD_DIR PATTERN [CPACK_ARGUMENT...]
#
# builds the configured BUILD_DIR, has cpack make its file afresh there, and prints the
# path of the one file that matches PATTERN; on a failure says why, under NAME, and exits.
pack() {
    local name=$1 build=$2 pattern=$3 said made
    shift 3
    cmake --build "$build" -j"$(nproc)" >/dev/null
    # The pattern stays unquoted: it is a glob.
    rm -f "$build"/$pattern
    said=$(cd "$build" && cpack "$@" 2>&1) || { echo "$said" >&2; exit 1; }
    made=("$build"/$pattern)
    [ -f "${made[0]}" ] || { echo "$name: cpack made no $pattern" >&2; exit 1; }
    realpath "${made[0]}"
}
