# Sourced by the scripts and workflows that run a script which prints a path last.
#
#   path=$(path_from COMMAND...)
#
# runs COMMAND, passes on to standard error all it printed but its last line, and prints
# that line; when COMMAND fails, or its last line names nothing that exists, it says so
# in one line and fails, so that the caller (under set -e) stops there.
path_from() {
    local said status=0 path
    said=$("$@") || status=$?
    if [ "$status" -ne 0 ]; then
        [ -z "$said" ] || printf '%s\n' "$said" >&2
        echo "'$*' failed with status $status" >&2
        return 1
    fi
    path=$(tail -n 1 <<< "$said")
    sed '$d' <<< "$said" >&2
    if [ -z "$path" ] || [ ! -e "$path" ]; then
        echo "'$*' printed '$path' last, which is no path that exists" >&2
        return 1
    fi
    printf '%s\n' "$path"
}
