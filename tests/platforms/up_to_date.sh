#!/usr/bin/env bash
# The files that a platform's build ships (the list LIST, cmake/shipped-files.cmake) are
# there and newer than every source of the tree: after an edit, the tests that take them
# run only once a build has brought them up to date (tests/platforms/platforms.cmake).
# Usage: up_to_date.sh LIST SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
list=$1 source=$2
# What a platform's build is made from: its sources, the build's own files, and the
# scripts and the table of needs that its configure reads.
SOURCES=(src cmake data tests scripts CMakeLists.txt CMakePresets.json)

[ -f "$list" ] || fail "$list is missing: build first (cmake --build --preset <this build's preset>)"
[ -s "$list" ] || fail "$list names no file"
while IFS= read -r file; do
    [ -f "$file" ] || fail "$file is missing: build first (cmake --build --preset <this build's preset>)"
    newer=$(cd "$source" && find "${SOURCES[@]}" -type f -newer "$file" -print -quit)
    [ -z "$newer" ] || fail "$file is older than $newer: build first (cmake --build --preset <this build's preset>)"
done < "$list"
echo "the files of $list are newer than every source"
