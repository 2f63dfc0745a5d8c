# Sourced by the tests that check what a run left: `leftovers ENTRY [GROUP]` prints, a
# line each (pid and command line), the processes still there, zombies left out, that
# carry ENTRY ("NAME=value") in their environment or belong to process group GROUP.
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
