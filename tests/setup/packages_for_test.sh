#!/usr/bin/env bash
# packages_for (scripts/lib/install_packages.sh) on a table of needs of the test's own:
#   - a list holds its own lines' packages, the lists it includes (a suite's among them),
#     and test holds every suite's, each package once;
#   - ARCH stands for each ARM architecture, or for the one given;
#   - unless-program leaves out its packages where the program is on PATH only;
#   - unless-pkg-config adds its package to every install unless pkg-config finds the
#     module; every package is installed without what it recommends;
#   - an unknown list or kind of line fails, naming it.
# Then the project's own table: every list that a script installs is one it names.
# Usage: packages_for_test.sh SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
source=$1
work=$(scratch_dir)

cat > "$work/needs.txt" <<'TABLE'
# A comment, and a blank line below.

arch one two
list big      small SUITE
list small    tiny
unless-program flood-test-tool pkg-tool
unless-pkg-config flood-test-module pkg-sdl
need tiny              -                pkg-tiny
need small,big         -                pkg-shared pkg-more   # a comment at the end
need big               -                pkg-big:ARCH
need SUITE             program:x        pkg-suite pkg-shared
need OTHER,tiny        -                pkg-other pkg-tool
TABLE
# The fakes: a pkg-config that finds no module, and a program that unless-program names.
mkdir "$work/bin" "$work/tool"
fake_program "$work/bin/pkg-config" 'exit 1'
fake_program "$work/tool/flood-test-tool" 'exit 0'

# packages NAME ARGUMENT...: packages_for ARGUMENT... on the test's table, its packages
# on one line in $work/NAME, its status the function's.
packages() {
    local name=$1
    shift
    (PATH=$work/bin:$PATH; . "$source/scripts/lib/install_packages.sh"; NEEDS_TABLE=$work/needs.txt
     read_needs && packages_for "$@") > "$work/$name" 2> "$work/$name.err" || return
    tr '\n' ' ' < "$work/$name" | sed 's/ $//' > "$work/$name.line"
    mv "$work/$name.line" "$work/$name"
}
# expect NAME PACKAGES: packages_for gave just those packages, in that order.
expect() {
    [ "$(cat "$work/$1")" = "$2" ] || fail "$1: packages_for gave '$(cat "$work/$1")', not '$2'"
}

# name, arguments, packages
cases=(
    "tiny|tiny|pkg-tiny pkg-other pkg-tool"
    "included|small|pkg-tiny pkg-other pkg-tool pkg-shared pkg-more"
    "suite-included|big|pkg-tiny pkg-other pkg-tool pkg-shared pkg-more pkg-suite pkg-big:one pkg-big:two"
    "one-arch|big two|pkg-tiny pkg-other pkg-tool pkg-shared pkg-more pkg-suite pkg-big:two"
    "every-suite|test|pkg-suite pkg-shared pkg-other pkg-tool"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name arguments expected <<< "$case"
    read -ra arguments <<< "$arguments"
    packages "$name" "${arguments[@]}" || fail "$name: packages_for failed: $(cat "$work/$name.err")"
    expect "$name" "$expected"
done

# Where the program is on PATH, its packages are left out, wherever the list names them.
(PATH=$work/tool:$PATH; packages with-tool small) || fail "with-tool: packages_for failed"
expect with-tool "pkg-tiny pkg-other pkg-shared pkg-more"

# The table's ARM architectures, and what install_packages does with the package that
# pkg-config lacks: a fake apt-get that logs its installs, a dpkg-query that finds
# nothing installed, and apt's locks in the test's folder.
fake_program "$work/bin/apt-get" "echo \"\$*\" >> '$work/apt.log'"
fake_program "$work/bin/dpkg-query" 'exit 1'
fake_program "$work/bin/dpkg" 'case $1 in --print-architecture) echo one ;; *) echo two ;; esac'
fake_program "$work/bin/sudo" 'exec "$@"'
fake_apt_state "$work/apt"
(PATH=$work/bin:$PATH; . "$source/scripts/lib/install_packages.sh"; NEEDS_TABLE=$work/needs.txt
 read_needs && echo "${ARM_ARCHITECTURES[*]}" > "$work/arches" && install_packages_for small) \
    > "$work/install.out" 2>&1 || fail "install_packages_for small failed: $(cat "$work/install.out")"
[ "$(cat "$work/arches")" = "one two" ] || fail "the table's architectures read as '$(cat "$work/arches")'"
grep -q '^installing 6 packages: pkg-tiny pkg-other pkg-tool pkg-shared pkg-more pkg-sdl$' "$work/install.out" ||
    fail "install_packages_for small did not name its packages and pkg-sdl: $(cat "$work/install.out")"
grep -qE -- '-o APT::Status-Fd=3 (-o [^ ]+ )*--no-install-recommends pkg-tiny pkg-other pkg-tool pkg-shared pkg-more pkg-sdl$' \
    "$work/apt.log" || fail "not installed at once without what they recommend: $(cat "$work/apt.log")"

# Failures name what is wrong.
if packages nosuch nosuch; then fail "an unknown list did not fail"; fi
grep -q "names no list 'nosuch'" "$work/nosuch.err" || fail "nosuch: $(cat "$work/nosuch.err")"
echo "odd line" >> "$work/needs.txt"
if packages odd tiny; then fail "a line of an unknown kind did not fail"; fi
grep -q "needs.txt:[0-9]*: no line of the kind 'odd'" "$work/odd.err" || fail "odd: $(cat "$work/odd.err")"

# The project's table: each list that a script installs with install_packages_for.
mapfile -t calls < <(grep -ho 'install_packages_for [a-z"$-]*' "$source"/scripts/*.sh | sort -u)
[ ${#calls[@]} -gt 0 ] || fail "no script calls install_packages_for"
for call in "${calls[@]}"; do
    list=${call#install_packages_for }
    # classic-sdl.sh names its list after its target.
    if [ "$list" = '"$target-sdl"' ]; then lists=(windows-sdl host-sdl); else lists=("$list"); fi
    for list in "${lists[@]}"; do
        (. "$source/scripts/lib/install_packages.sh"; packages_for "$list" > /dev/null) ||
            fail "a script installs the list '$list', which scripts/needs.txt does not name"
    done
done
# And each tool that a test script needs (the shell library's need), which the table must
# name with the package that brings it.
mapfile -t tools < <(git -C "$source" ls-files -z -- 'tests/*.sh' | (cd "$source" && xargs -0 cat) |
                     sed -n 's/^ *need \([a-z][a-z0-9.+_-]*\( [a-z][a-z0-9.+_-]*\)*\)$/\1/p' | tr ' ' '\n' | sort -u)
[ ${#tools[@]} -gt 0 ] || fail "no test script needs a tool"
for tool in "${tools[@]}"; do
    (. "$source/scripts/lib/install_packages.sh"; packages_named "program:$tool" > /dev/null 2>&1) ||
        fail "a test script needs $tool, for which scripts/needs.txt names no package"
done
# The library's own message, for a tool that is missing: on a PATH that holds only what
# the library itself runs.
mkdir "$work/bare"
for tool in dirname sed rm; do ln -s "$(command -v "$tool")" "$work/bare/$tool"; done
cat > "$work/needs_missing.sh" <<SCRIPT
set -euo pipefail
. "$source/tests/lib/test-lib.sh"
PATH="$work/bare" need hardening-check
SCRIPT
if bash "$work/needs_missing.sh" 2> "$work/needs_missing.err"; then fail "need passed for a missing tool"; fi
# What brings it: the table's line for it.
named=$(. "$source/scripts/lib/install_packages.sh"; packages_named program:hardening-check)
grep -qxF "FAIL: hardening-check is missing ($named)" "$work/needs_missing.err" ||
    fail "need said: $(cat "$work/needs_missing.err"), not that the table's $named brings it"
echo "packages_for: each list's packages once, ARCH and the conditions applied; every script's list and test tool named"
