#!/usr/bin/env bash
# Brings a platform preset's build up to date through the preset's own workflow
# (configure, build, package), the one way that the scripts take too (workflow_files,
# scripts/lib/presets.sh), as a release builds it: with its umask, without a
# SOURCE_DATE_EPOCH of the caller's (a package then takes the release's time) and
# without the calling make's job server, on every processor. One such run at a time in a
# folder, whoever starts it. What the workflow says goes to LOG; this says one line, or
# on a failure the end of LOG.
#
# CPack leaves a package whose bytes did not change with its old time, so each file that
# the preset ships is then given the time at which it was last proven to be what the
# sources make: a test takes files only newer than every source (up_to_date.sh).
# Usage: workflow.sh PRESET LOG
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib/presets.sh"
preset=$1 log=$2
# Lines of a failed workflow's log that are shown.
FAILURE_LINES=30

started=$SECONDS
folder=$(preset_folder "$preset")
mkdir -p "$folder" "$(dirname "$log")"
umask 022
unset SOURCE_DATE_EPOCH MAKEFLAGS MFLAGS MAKELEVEL
exec {lock}< "$folder"
flock "$lock"
if ! shipped=$(workflow_files "$preset" 2> "$log"); then
    tail -n "$FAILURE_LINES" "$log" >&2
    echo "the $preset preset's workflow failed; all that it said is in $log" >&2
    exit 1
fi
while IFS= read -r file; do
    touch "$file"
done <<< "$shipped"
echo "-- the $preset preset's files are up to date ($((SECONDS - started)) s; its workflow's log: $log)"
