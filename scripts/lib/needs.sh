# shellcheck shell=bash
# The one reader of the table of needs (scripts/needs.txt), and the one place that words
# what brings a thing. It needs bash and coreutils alone: the scripts read the table
# before they have installed anything.
#
# Sourced (by install_packages.sh, and so by the scripts and the tests' library), it
# reads NEEDS_TABLE into the variables below (read_needs again after NEEDS_TABLE changes)
# and gives:
#   packages_worded PACKAGE...  "package P", or "packages P, Q and R"
#   packages_named THING        that wording for the packages that the table gives THING
#                               (program:NAME, header:PATH, file:PATH...); fails, saying
#                               so, for a thing that the table does not name
# Run, for configure (cmake/suites.cmake) and any other reader that is no shell:
#   bash needs.sh suites TABLE        a line for the ARM architectures, "arch ARCH...",
#                                     and one for each need line, "need FOR THING WORDED"
#                                     (WORDED its packages as packages_worded words
#                                     them), the fields split by tabs
#   bash needs.sh named TABLE THING   packages_named THING

NEEDS_TABLE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/needs.txt
# Read from the table: the ARM architectures, and the packages added to every list unless
# pkg-config finds a module.
ARM_ARCHITECTURES=() PKG_CONFIG_KEPT=()
# Its other lines, as read: "list LIST INCLUDED...", "need FOR THING PACKAGE..." and
# "unless-program PROGRAM PACKAGE...".
NEEDS_LINES=()

# Reads the table: each line's kind, and what it says, into the variables above; fails,
# naming the line, on a line that is not of a kind below or a need line that is not
# "need FOR THING PACKAGE...".
read_needs() {
    local line kind words number=0
    ARM_ARCHITECTURES=() PKG_CONFIG_KEPT=() NEEDS_LINES=()
    [ -r "$NEEDS_TABLE" ] || { echo "no table of needs at $NEEDS_TABLE" >&2; return 1; }
    while IFS= read -r line || [ -n "$line" ]; do
        number=$((number + 1))
        read -r kind line <<< "${line%%#*}"
        read -ra words <<< "$line"
        case $kind in
            '') continue ;;
            arch) ARM_ARCHITECTURES=("${words[@]}") ;;
            unless-pkg-config) PKG_CONFIG_KEPT+=("${words[*]}") ;;
            need)
                if [ ${#words[@]} -lt 3 ] || [[ ! ${words[1]} =~ ^(-|[a-z]+:.+)$ ]]; then
                    echo "$NEEDS_TABLE:$number: 'need ${words[*]}' is not 'need FOR THING PACKAGE...'" \
                         "(THING '-' or KIND:NAME)" >&2
                    return 1
                fi
                NEEDS_LINES+=("$kind ${words[*]}") ;;
            list|unless-program) NEEDS_LINES+=("$kind ${words[*]}") ;;
            *) echo "$NEEDS_TABLE:$number: no line of the kind '$kind'" >&2; return 1 ;;
        esac
    done < "$NEEDS_TABLE"
}

packages_worded() {
    if [ $# -eq 1 ]; then
        echo "package $1"
        return
    fi
    local first=$1 p
    for p in "${@:2:$#-2}"; do first+=", $p"; done
    echo "packages $first and ${!#}"
}

packages_named() {
    local line kind who thing packages
    for line in "${NEEDS_LINES[@]}"; do
        read -r kind who thing packages <<< "$line"
        [ "$kind" = need ] && [ "$thing" = "$1" ] || continue
        read -ra packages <<< "$packages"
        packages_worded "${packages[@]}"
        return 0
    done
    echo "$NEEDS_TABLE names no $1" >&2
    return 1
}

# The table as configure reads it.
needs_for_suites() {
    local line kind who thing packages
    if [ ${#ARM_ARCHITECTURES[@]} -ne 0 ]; then
        printf 'arch'
        printf '\t%s' "${ARM_ARCHITECTURES[@]}"
        echo
    fi
    for line in "${NEEDS_LINES[@]}"; do
        read -r kind who thing packages <<< "$line"
        [ "$kind" = need ] || continue
        read -ra packages <<< "$packages"
        printf 'need\t%s\t%s\t%s\n' "$who" "$thing" "$(packages_worded "${packages[@]}")"
    done
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    if [ $# -eq 2 ] && [ "$1" = suites ]; then
        NEEDS_TABLE=$2
        read_needs
        needs_for_suites
    elif [ $# -eq 3 ] && [ "$1" = named ]; then
        NEEDS_TABLE=$2
        read_needs
        packages_named "$3"
    else
        echo "usage: needs.sh suites TABLE | needs.sh named TABLE THING" >&2
        exit 2
    fi
fi
