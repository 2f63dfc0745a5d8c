#!/usr/bin/env bash
# scripts/screenshot.sh in a copy of the tree under test whose path holds blanks (so that
# the real docs/ and data/icons/ stay as they are), its temporary folder there too:
#   - with --until 9 the preloaded hold announces frames 1 and 9, the script grabs them
#     and succeeds, and makes no pictures; a hold that is not loaded announces nothing;
#   - it fails while the demo is held (no window found; xwd failing) with its message;
#   - SIGTERM, SIGHUP, and a Ctrl-C (SIGINT to its process group) while it grabs end it
#     with the signal's status;
# and after every one of these no process that the script started is left, neither in
# its process group nor carrying the marker that the test puts in its environment, and
# its temporary folder is gone.
# Usage: screenshot_test.sh SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
source=$1
work=$(scratch_dir)
tree="$work/a clone/flood"
tmp="$work/a clone/tmp"
fakes="$work/fake tools"
log=$work/script.log
marker=FLOOD_SHOT_TEST_RUN
limit_s=300     # a run of the script, its build included
appear_s=60     # until the demo is up
pid=
mark=

# The processes of the current run that are still there, zombies left out: those in the
# script's process group and those with the run's marker in their environment.
run_leftovers() {
    [ -z "$pid" ] || leftovers "$marker=$mark" "$pid"
}
# Ends what a failing run left, so that the test leaves nothing either.
end_leftovers() {
    local p _
    run_leftovers | while read -r p _; do kill -KILL "$p" 2>/dev/null || true; done
}
finish_test() {
    [ -z "$pid" ] || kill -KILL -- "-$pid" 2>/dev/null || true
    end_leftovers
}
at_exit finish_test

# The tree under test without its build folders and git's link.
mkdir -p "$tree" "$tmp" "$fakes/none"
shopt -s dotglob nullglob
for entry in "$source"/*; do
    case ${entry##*/} in build* | .git) continue ;; esac
    cp -a "$entry" "$tree/"
done
shopt -u dotglob nullglob

# Every package counts as installed, for every architecture: the script must not reach
# the network here, and the suite has found the tools it runs.
fake_program "$fakes/dpkg-query" 'echo "all install ok installed"'
# A display whose tree shows no window of the demo's size, and an xwd that cannot grab.
mkdir "$fakes/no window" "$fakes/xwd fails"
fake_program "$fakes/no window/xwininfo" 'echo "  Root window id: 0x2a5 (the root window) (has no name)"'
fake_program "$fakes/xwd fails/xwd" 'echo "xwd: cannot grab the window" >&2; exit 1'

# start FAKES ARGUMENT...: the script in a session of its own (its pid is its process
# group), with the fake tools in FAKES first on its path and a fresh marker.
start() {
    local extra=$1
    shift
    mark=$$-$RANDOM-$RANDOM
    : > "$log"
    (cd "$tree" && exec env PATH="$fakes/$extra:$fakes:$PATH" TMPDIR="$tmp" "$marker=$mark" \
        setsid bash scripts/screenshot.sh "$@" > "$log" 2>&1) &
    pid=$!
}
exited() {
    local state
    state=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    state=${state##*) }
    [ "${state%% *}" = Z ]
}
# Waits for the script to end, at most limit_s; its status in $status.
finish() {
    local tenths=0
    while ! exited "$pid"; do
        tenths=$((tenths + 1))
        [ "$tenths" -le $((limit_s * 10)) ] || fail "$what: the script did not end within $limit_s s:
$(cat "$log")"
        sleep 0.1
    done
    status=0
    wait "$pid" || status=$?
}
# After the run: nothing of it is left, and no temporary file.
expect_nothing_left() {
    local left
    left=$(run_leftovers)
    [ -z "$left" ] || fail "$what: left running after the script ended (status $status):
$left
the script said:
$(cat "$log")"
    pid=
    [ -z "$(ls -A "$tmp")" ] || fail "$what: left in its temporary folder: $(ls -A "$tmp")"
}
# Waits until the demo of the current run is up.
await_demo() {
    local tenths=0 file
    while :; do
        while read -r file; do
            [ "$(cat "${file%/environ}/comm" 2>/dev/null)" = flood ] && return 0
        done < <(grep -laxzF "$marker=$mark" /proc/[0-9]*/environ 2>/dev/null)
        ! exited "$pid" || fail "$what: the script ended before the demo was up:
$(cat "$log")"
        tenths=$((tenths + 1))
        [ "$tenths" -le $((appear_s * 10)) ] || fail "$what: no demo within $appear_s s"
        sleep 0.1
    done
}

what="--until 9 from a path with blanks"
start none --until 9
finish
[ "$status" -eq 0 ] || fail "$what: status $status; the script said:
$(cat "$log")"
grep -qx "held and grabbed frames 1 9" "$log" || fail "$what: the hold did not announce frames 1 and 9; the script said:
$(cat "$log")"
expect_nothing_left
if ! diff -r "$source/docs" "$tree/docs" > /dev/null || ! diff -r "$source/data/icons" "$tree/data/icons" > /dev/null; then
    fail "$what: it changed the pictures"
fi
echo "ok: $what"

# Failures while the demo is held: the fake tools, and what the script must say.
failures=(
    "no window|no 800 x 600 window appeared"
    "xwd fails|xwd: cannot grab the window"
)
for entry in "${failures[@]}"; do
    IFS='|' read -r what said <<< "$entry"
    start "$what"
    finish
    [ "$status" -ne 0 ] || fail "$what: the script succeeded"
    grep -qF "$said" "$log" || fail "$what: the script did not say \"$said\"; it said:
$(cat "$log")"
    expect_nothing_left
    echo "ok: $what"
done

# Signals while the demo runs: the signal, whom it goes to (the script, or its process
# group as a terminal's Ctrl-C does), and the status it ends with.
signals=(
    "TERM|script|143"
    "HUP|script|129"
    "INT|group|130"
)
for entry in "${signals[@]}"; do
    IFS='|' read -r signal whom expected <<< "$entry"
    what="SIG$signal to the $whom"
    start none
    await_demo
    sleep 1
    if [ "$whom" = group ]; then
        kill -"$signal" -- "-$pid"
    else
        kill -"$signal" "$pid"
    fi
    finish
    [ "$status" -eq "$expected" ] || fail "$what: status $status, not $expected; the script said:
$(cat "$log")"
    expect_nothing_left
    echo "ok: $what"
done
