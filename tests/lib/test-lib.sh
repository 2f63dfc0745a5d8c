# shellcheck shell=bash
# The test scripts' shell library, sourced by every test script under tests/ (never by
# scripts/, which is no test code):
#   fail MESSAGE...          says what differed on one line of stderr and ends the test
#   need TOOL...             fails, naming the package that scripts/needs.txt gives it, for
#                            a tool that is not on PATH
#   at_exit COMMAND          runs COMMAND when the script ends, the last one given first
#   scratch_dir              prints the path of a fresh temporary folder, removed when the
#                            script ends
#   fake_program PATH BODY   an executable shell script at PATH that runs BODY
#   fake_apt_state DIR       points apt's configuration (APT_CONFIG) at a dpkg database
#                            and apt's lists and downloads in DIR, made there empty, so
#                            that the set-up looks for a busy package manager in the
#                            test's own folders, never the system's
#   offline_prefix           sets the array `offline` to a command prefix that takes the
#                            network away where this machine can (a network namespace),
#                            or to nothing
#   expected_files LIST      the file list LIST without its comments
#   install_tree CMAKE BUILD installs BUILD into a fresh prefix and prints its path
#   unpack_deb DEB           unpacks DEB into a fresh folder and prints its path
#   dpkg_installed_size TREE prints the Installed-Size that dpkg-gencontrol computes for
#                            the files of the folder TREE (deb-substvars(5))
#   leftovers ENTRY [GROUP]  prints, a line each (pid and command line), the processes
#                            still there, zombies left out, that carry ENTRY
#                            ("NAME=value") in their environment or belong to process
#                            group GROUP
# Those that print a path are called as `folder=$(scratch_dir)`: where they fail, the
# assignment fails, and so the script.
# A script sources it after `set -euo pipefail`, from its own folder:
#   . "$(dirname "$0")/../lib/test-lib.sh"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The checkout whose scripts/needs.txt names the package that brings each tool.
test_lib_checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
need() {
    local tool named
    for tool in "$@"; do
        command -v "$tool" >/dev/null && continue
        # shellcheck source=../../scripts/lib/needs.sh
        . "$test_lib_checkout/scripts/lib/needs.sh"
        named=$(read_needs && packages_named "program:$tool") || named="which scripts/needs.txt does not name"
        fail "$tool is missing ($named)"
    done
}

# The commands that run when the script ends. An EXIT trap of the script's own would
# drop them: a script hands its own to at_exit.
test_lib_at_exit=()
test_lib_finish() {
    local i
    for ((i = ${#test_lib_at_exit[@]} - 1; i >= 0; i--)); do
        eval "${test_lib_at_exit[i]}" || true
    done
}
trap test_lib_finish EXIT
at_exit() {
    test_lib_at_exit+=("$1")
}

# Every scratch folder lies in one, made here, so that one made in a command
# substitution's subshell is removed too.
test_lib_scratch=$(mktemp -d) || fail "mktemp cannot make a temporary folder"
at_exit "rm -rf $(printf '%q' "$test_lib_scratch")"
scratch_dir() {
    mktemp -d "$test_lib_scratch/XXXXXXXX" || fail "mktemp cannot make a temporary folder"
}

fake_program() {
    printf '#!/bin/sh\n%s\n' "$2" > "$1"
    chmod +x "$1"
}

# dpkg's database holds what a dpkg run on it (--admindir) needs to take its locks.
fake_apt_state() {
    mkdir -p "$1/dpkg/updates" "$1/dpkg/info" "$1/lists" "$1/archives"
    touch "$1/dpkg/status" "$1/dpkg/available"
    printf 'Dir::State::status "%s/dpkg/status";\nDir::State::lists "%s/lists/";\nDir::Cache::archives "%s/archives/";\n' \
        "$1" "$1" "$1" > "$1/apt.conf"
    export APT_CONFIG=$1/apt.conf
}

# A network namespace can be made as root, or where user namespaces are allowed (where
# the caller is root inside).
offline_prefix() {
    offline=()
    if unshare --net true 2>/dev/null; then
        offline=(unshare --net)
    elif unshare --net --map-root-user true 2>/dev/null; then
        offline=(unshare --net --map-root-user)
    fi
}

expected_files() {
    grep -v '^#' "$1"
}

install_tree() {
    local prefix
    prefix=$(scratch_dir)
    "$1" --install "$2" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
    echo "$prefix"
}

unpack_deb() {
    local folder
    need dpkg-deb
    [ -f "$1" ] || fail "no package $1"
    folder=$(scratch_dir)
    dpkg-deb -x "$1" "$folder" || fail "dpkg-deb cannot unpack $1"
    echo "$folder"
}

# dpkg-gencontrol wants a source package's control file and changelog: the least of each.
dpkg_installed_size() {
    local folder
    need dpkg-gencontrol
    folder=$(scratch_dir)
    mkdir "$folder/debian"
    printf 'Source: sized\nMaintainer: Test <test@example.org>\n\nPackage: sized\nArchitecture: all\nDescription: sized\n' \
        > "$folder/debian/control"
    printf 'sized (1.0) unstable; urgency=medium\n\n  * Sized.\n\n -- Test <test@example.org>  Thu, 01 Jan 2026 00:00:00 +0000\n' \
        > "$folder/debian/changelog"
    (cd "$folder" && dpkg-gencontrol -P"$1" -T/dev/null -O) | sed -n 's/^Installed-Size: //p'
}

leftovers() {
    local entry=$1 group=${2-} p state
    {
        [ -z "$group" ] || pgrep -g "$group" || true
        grep -laxzF "$entry" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 || true
    } | sort -un | while read -r p; do
        state=$(cat "/proc/$p/stat" 2>/dev/null) || continue
        state=${state##*) }
        [ "${state%% *}" = Z ] && continue
        echo "$p $(tr '\0' ' ' < "/proc/$p/cmdline" 2>/dev/null)"
    done
}
