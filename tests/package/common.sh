# Sourced by the install tests: fail, which says what differed and ends the test; the
# expected file list without its comments; and install_tree, which installs a build
# tree into a fresh prefix that is removed when the test ends.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

expected_files() {
    grep -v '^#' "$1"
}

# install_tree CMAKE BUILD_DIR: sets $prefix to the installed tree.
install_tree() {
    prefix=$(mktemp -d)
    trap 'rm -rf "$prefix"' EXIT
    "$1" --install "$2" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
}
