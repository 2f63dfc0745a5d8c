#!/usr/bin/env bash
# Brings a platform preset's build up to date through the preset's own workflow
# (configure, build, package), as a release builds it: with its umask, without a
# SOURCE_DATE_EPOCH of the caller's (a package then takes the release's time) and
# without the calling make's job server, on every processor. One such run at a time in a
# folder, whoever starts it. What the workflow says goes to LOG; this says one line, or
# on a failure the end of LOG.
#
# CPack leaves a package whose bytes did not change with its old time, so each file that
# ships (the list LIST, cmake/shipped-files.cmake) is then given the time at which it was
# last proven to be what the sources make: a test takes files only newer than every
# source (up_to_date.sh).
# Usage: workflow.sh CMAKE PRESET FOLDER LIST LOG
set -euo pipefail
cmake=$1 preset=$2 folder=$3 list=$4 log=$5
# Lines of a failed workflow's log that are shown.
FAILURE_LINES=30

started=$SECONDS
mkdir -p "$folder" "$(dirname "$log")"
if ! (umask 022 &&
      exec flock "$folder" env -u SOURCE_DATE_EPOCH -u MAKEFLAGS -u MFLAGS -u MAKELEVEL \
          CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" \
          "$cmake" --workflow --preset "$preset") > "$log" 2>&1; then
    tail -n "$FAILURE_LINES" "$log" >&2
    echo "the $preset preset's workflow failed; all that it said is in $log" >&2
    exit 1
fi
while IFS= read -r file; do
    if [ ! -f "$file" ]; then
        echo "the $preset preset's workflow did not make $file, which its $list names" >&2
        exit 1
    fi
    touch "$file"
done < "$list"
echo "-- the $preset preset's files are up to date ($((SECONDS - started)) s; its workflow's log: $log)"
