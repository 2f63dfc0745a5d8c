#!/usr/bin/env bash
# The table of needs' one reader (scripts/lib/needs.sh) on a table of the test's own, with
# a line of each kind, run as configure runs it, on a PATH that holds bash and coreutils
# alone, as a fresh Debian has before the set-up installs anything:
#   - suites: the ARM architectures and each need line, its comment left out and its
#     packages worded, "package P", "packages P and Q", "packages P, Q and R"; the other
#     kinds and the comments give nothing; a last line without a newline is read;
#   - named: the packages of the first line for the thing; a thing that no line names
#     fails, saying so;
#   - a line of an unknown kind, a need line without a package and one whose thing is
#     neither '-' nor KIND:NAME each fail, naming the table's line.
# Usage: needs_reader_test.sh SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
source=$1
work=$(scratch_dir)
reader=$source/scripts/lib/needs.sh

# bash and every program of coreutils, nothing else.
bare=$work/bin
mkdir "$bare"
ln -s "$(command -v bash)" "$bare/bash"
dpkg-query -L coreutils | grep '/bin/' | while read -r program; do
    [ -x "$program" ] && ln -sf "$program" "$bare/${program##*/}"
done
[ -x "$bare/dirname" ] || fail "coreutils' programs not found: $(ls "$bare")"

# The table, its last line without a newline.
table=$work/needs.txt
printf '%s\n' \
    '# A comment, and a blank line below.' \
    '' \
    'arch one two' \
    'list big      small SUITE' \
    'unless-program flood-test-tool pkg-tool' \
    'unless-pkg-config flood-test-module pkg-sdl' \
    '   # an indented comment' \
    'need small,big         -                     pkg-a          # a comment at the end' \
    'need SUITE             program:X=x|y         pkg-b pkg-c' \
    'need SUITE,ARM         probe:runs            pkg-d pkg-e:ARCH pkg-f' \
    'need tiny              file:/a/path          pkg-g' > "$table"
printf 'need OTHER header:x.h pkg-h' >> "$table"

# read NAME ARGUMENT...: the reader run with ARGUMENT... on the bare PATH, its output in
# $work/NAME and $work/NAME.err, its status the reader's.
read_table() {
    local name=$1
    shift
    env -i PATH="$bare" bash "$reader" "$@" > "$work/$name" 2> "$work/$name.err"
}

read_table suites suites "$table" || fail "suites failed: $(cat "$work/suites.err")"
tab=$'\t'
expected="arch${tab}one${tab}two
need${tab}small,big${tab}-${tab}package pkg-a
need${tab}SUITE${tab}program:X=x|y${tab}packages pkg-b and pkg-c
need${tab}SUITE,ARM${tab}probe:runs${tab}packages pkg-d, pkg-e:ARCH and pkg-f
need${tab}tiny${tab}file:/a/path${tab}package pkg-g
need${tab}OTHER${tab}header:x.h${tab}package pkg-h"
[ "$(cat "$work/suites")" = "$expected" ] || fail "suites printed:
$(cat "$work/suites")
not:
$expected"

# thing, what named prints
cases=(
    "program:X=x|y|packages pkg-b and pkg-c"
    "probe:runs|packages pkg-d, pkg-e:ARCH and pkg-f"
    "header:x.h|package pkg-h"
)
for case in "${cases[@]}"; do
    thing=${case%|*} wanted=${case##*|}
    read_table named named "$table" "$thing" || fail "named $thing failed: $(cat "$work/named.err")"
    [ "$(cat "$work/named")" = "$wanted" ] || fail "named $thing printed '$(cat "$work/named")', not '$wanted'"
done
if read_table nosuch named "$table" program:nosuch; then fail "named program:nosuch did not fail"; fi
grep -qx "$table names no program:nosuch" "$work/nosuch.err" || fail "nosuch: $(cat "$work/nosuch.err")"

# A table with one wrong line after the good ones: what the reader says of it.
# name, the line, what stderr holds
wrong=(
    "odd|odd line|$work/odd.txt:13: no line of the kind 'odd'"
    "short|need SUITE program:x|$work/short.txt:13: 'need SUITE program:x' is not 'need FOR THING PACKAGE...'"
    "thing|need SUITE program pkg-a|$work/thing.txt:13: 'need SUITE program pkg-a' is not 'need FOR THING PACKAGE...'"
)
for case in "${wrong[@]}"; do
    IFS='|' read -r name line said <<< "$case"
    { cat "$table"; printf '\n%s\n' "$line"; } > "$work/$name.txt"
    if read_table "$name" suites "$work/$name.txt"; then fail "$name: the reader took '$line'"; fi
    grep -qF -- "$said" "$work/$name.err" || fail "$name: the reader said '$(cat "$work/$name.err")', not '$said'"
done
echo "the table's reader: each kind of line read, packages worded, wrong lines named, on bash and coreutils alone"
