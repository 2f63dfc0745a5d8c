# Sourced by the other scripts: the packages that each of the lists in scripts/needs.txt
# holds (packages_for), and install_packages, which installs those that are missing
# (through sudo when not root); the table as needs.sh reads it, and its packages_named.

# shellcheck source=needs.sh
. "$(dirname "${BASH_SOURCE[0]}")/needs.sh"
read_needs || return 1

# list_packages LIST: the packages that LIST holds, ARCH unexpanded, one a line: those of
# its own lines, and those of the lists it includes; test holds every suite's too.
list_packages() {
    local list=$1 line kind first second words who
    for line in "${NEEDS_LINES[@]}"; do
        read -r kind first second words <<< "$line"
        case $kind in
            list)
                [ "$first" != "$list" ] || for who in $second $words; do list_packages "$who"; done ;;
            need)
                [[ ",$first," == *",$list,"* ]] ||
                    { [ "$list" = test ] && [[ $first =~ (^|,)[A-Z] ]]; } || continue
                printf '%s\n' $words ;;
        esac
    done
}

# The lists that the table names, and test, on one line.
known_lists() {
    local line kind first rest
    {
        echo test
        for line in "${NEEDS_LINES[@]}"; do
            read -r kind first rest <<< "$line"
            case $kind in
                list) echo "$first" ;;
                need) tr ',' '\n' <<< "$first" | grep -v '^[A-Z]' ;;
            esac
        done
    } | sort -u | tr '\n' ' '
}

# packages_for LIST [ARCH]: the packages that LIST holds, each once, one a line, ARCH
# standing for the architecture given, or for each ARM architecture; without those that
# a program on PATH already brings.
packages_for() {
    local list=$1 arches=("${ARM_ARCHITECTURES[@]}") p arch line kind program kept left=()
    [ $# -lt 2 ] || arches=("$2")
    [[ " $(known_lists) " == *" $list "* ]] || { echo "$NEEDS_TABLE names no list '$list'" >&2; return 1; }
    for line in "${NEEDS_LINES[@]}"; do
        read -r kind program kept <<< "$line"
        [ "$kind" = unless-program ] && command -v "$program" >/dev/null 2>&1 && left+=($kept)
    done
    while read -r p; do
        [ -n "$p" ] || continue
        [[ " ${left[*]} " != *" $p "* ]] || continue
        if [[ $p == *ARCH* ]]; then
            for arch in "${arches[@]}"; do echo "${p//ARCH/$arch}"; done
        else
            echo "$p"
        fi
    done < <(list_packages "$list") | awk '!seen[$0]++'
}

# A package of another architecture (NAME:ARCH) can be installed once dpkg knows that
# architecture and apt-get update has fetched its lists: enable_architectures adds the
# architecture of each such package that dpkg does not know yet, before install_packages
# updates the lists.
enable_architectures() {
    local p arch known sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    known=" $(dpkg --print-architecture) $(dpkg --print-foreign-architectures | tr '\n' ' ')"
    for p in "$@"; do
        [[ $p == *:* ]] || continue
        arch=${p##*:}
        [[ $known != *" $arch "* ]] || continue
        echo "enabling the architecture $arch in dpkg"
        "${sudo[@]}" dpkg --add-architecture "$arch" || { echo "dpkg --add-architecture $arch failed" >&2; return 1; }
        known+="$arch "
        APT_LISTS_UPDATED=
    done
}

# How often apt's progress is shown while it installs: each time its download, or its
# unpacking and setting up, passes another this many percent.
APT_PROGRESS_STEP=10
# Lines of apt's output shown when an install fails.
APT_FAILURE_LINES=30

# Runs the command as root: through sudo when not root.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# A size in bytes in the unit that suits it.
human_size() {
    awk -v bytes="$1" 'BEGIN {
        if (bytes >= 1e9) printf "%.1f GB\n", bytes / 1e9
        else if (bytes >= 1e6) printf "%.0f MB\n", bytes / 1e6
        else printf "%.0f kB\n", bytes / 1e3
    }'
}

# A time in seconds, in minutes and seconds.
duration() {
    local seconds=$1
    if [ "$seconds" -ge 60 ] && [ $((seconds % 60)) -eq 0 ]; then
        echo "$((seconds / 60)) min"
    elif [ "$seconds" -ge 60 ]; then
        echo "$((seconds / 60)) min $((seconds % 60)) s"
    else
        echo "$seconds s"
    fi
}

# The time since SECONDS was START, in minutes and seconds.
time_since() {
    duration $((SECONDS - $1))
}

# How long an install waits for another package manager to let go of dpkg's and apt's
# locks before it gives up: on a fresh desktop the unattended upgrades or a software
# centre hold them for minutes after boot.
APT_LOCK_WAIT_SECONDS=300
# How often it looks again meanwhile.
APT_LOCK_POLL_SECONDS=1

# The lock files of dpkg and apt, one a line, where apt's configuration puts them: dpkg's
# two beside its status file, and apt's on its lists and on its downloads.
apt_lock_files() {
    local said STATUS LISTS ARCHIVES
    said=$(apt-config shell STATUS Dir::State::status/f LISTS Dir::State::lists/d ARCHIVES Dir::Cache::archives/d) ||
        return 0
    eval "$said"
    [ -z "${STATUS:-}" ] || printf '%s\n' "${STATUS%/*}/lock-frontend" "${STATUS%/*}/lock"
    [ -z "${LISTS:-}" ] || echo "${LISTS%/}/lock"
    [ -z "${ARCHIVES:-}" ] || echo "${ARCHIVES%/}/lock"
}

# Who holds one of those locks, as "PID NAME FILE" for the first one held; nothing when
# none is. The kernel lists every lock that a process holds (/proc/locks) by its file's
# device and inode, dpkg's and apt's (fcntl) as well as flock's, and readable by all: a
# user sees what root's package manager holds.
apt_lock_holder() {
    local file device inode key pid name
    [ -r /proc/locks ] || return 0
    while IFS= read -r file; do
        read -r device inode < <(stat -c '%d %i' "$file" 2>/dev/null) || continue
        # st_dev as glibc packs it, printed as the kernel prints it: major:minor:inode in hex.
        key=$(printf '%02x:%02x:%s' $(((device >> 8 & 0xfff) | (device >> 32 & ~0xfff))) \
                                     $(((device & 0xff) | (device >> 12 & ~0xff))) "$inode")
        pid=$(awk -v key="$key" '$2 != "->" && $6 == key { print $5; exit }' /proc/locks)
        [ -n "$pid" ] || continue
        name=$(cat "/proc/$pid/comm" 2>/dev/null) || name=unknown
        echo "$pid ${name// /_} $file"
        return 0
    done < <(apt_lock_files)
}

# Waits until no process holds a lock of dpkg's or apt's, saying in one line whom it waits
# for (again only when that changes); fails, saying who still holds which, once it has
# waited APT_LOCK_WAIT_SECONDS.
wait_for_package_manager() {
    local start=$SECONDS holder said= pid name file
    while holder=$(apt_lock_holder) && [ -n "$holder" ]; do
        read -r pid name file <<< "$holder"
        [ "$pid $file" = "$said" ] ||
            echo "apt: another package manager is busy: waiting for $name (process $pid), which holds $file," \
                 "for at most $(duration "$APT_LOCK_WAIT_SECONDS")"
        said="$pid $file"
        if [ $((SECONDS - start)) -ge "$APT_LOCK_WAIT_SECONDS" ]; then
            echo "apt: gave up after $(duration "$APT_LOCK_WAIT_SECONDS"): $name (process $pid) still holds $file;" \
                 "run this again once it has finished" >&2
            return 1
        fi
        sleep "$APT_LOCK_POLL_SECONDS"
    done
}

# apt-get update once no other package manager is busy, and once more should another
# have taken the lists' lock between the wait and the update.
apt_update() {
    wait_for_package_manager || return 1
    as_root apt-get update -qq && return 0
    [ -n "$(apt_lock_holder)" ] && wait_for_package_manager && as_root apt-get update -qq && return 0
    echo "apt-get update failed" >&2
    return 1
}

# What one apt-get install (its options and packages as arguments) would do: an "Inst"
# line for each package that it would install, and for each file that it would download
# a line whose second word is the file and whose third is its size.
apt_plan() {
    local said
    said=$(as_root apt-get install -s -qq "$@") || return 1
    grep '^Inst ' <<< "$said" || true
    said=$(as_root apt-get install --print-uris -qq "$@") || return 1
    grep "^'" <<< "$said" || true
}

# Reads apt's status lines (APT::Status-Fd) and shows a line each time its download, or
# its unpacking and setting up, passes another APT_PROGRESS_STEP percent, with the time
# since SECONDS was START; dpkg's errors go to stderr as they come.
# Usage: apt_progress START
apt_progress() {
    local start=$1 line kind package rest percent step downloaded=0 installed=0
    while IFS= read -r line; do
        kind=${line%%:*} rest=${line#*:}
        package=${rest%%:*} rest=${rest#*:}
        # A package of another architecture is named NAME:ARCH.
        if [[ ! $rest =~ ^[0-9.,]+: ]]; then
            package+=":${rest%%:*}" rest=${rest#*:}
        fi
        percent=${rest%%[.,:]*}
        [[ $percent =~ ^[0-9]+$ ]] || continue
        step=$((percent / APT_PROGRESS_STEP * APT_PROGRESS_STEP))
        case $kind in
            dlstatus)
                [ "$step" -gt "$downloaded" ] || continue
                downloaded=$step
                echo "apt: downloaded $step % ($(time_since "$start"))" ;;
            pmstatus)
                [ "$step" -gt "$installed" ] || continue
                installed=$step
                echo "apt: unpacked and set up $step % ($(time_since "$start"))" ;;
            pmerror)
                echo "apt: dpkg failed on $package: ${rest#*:}" >&2 ;;
        esac
    done
}

# apt-get install, its options and packages following START, once no other package
# manager is busy; should another take dpkg's lock before apt does, apt waits for it as
# long. Its own output goes to a log, whose end is shown when it fails and whose warnings
# are shown when it succeeds; apt_progress shows its progress from the status lines that
# it writes to descriptor 3.
# Usage: apt_install START OPTION... PACKAGE...
apt_install() {
    local start=$1 log status=0
    shift
    wait_for_package_manager || return 1
    log=$(mktemp)
    as_root env DEBIAN_FRONTEND=noninteractive bash -c \
        'log=$1; shift; exec apt-get install -y -q -o APT::Status-Fd=3 "$@" 3>&1 >>"$log" 2>&1' \
        apt-get "$log" -o DPkg::Lock::Timeout="$APT_LOCK_WAIT_SECONDS" "$@" | apt_progress "$start" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "apt-get install failed (status $status); the end of its output:" >&2
        tail -n "$APT_FAILURE_LINES" "$log" >&2
        rm -f "$log"
        return 1
    fi
    grep '^W: ' "$log" >&2 || true
    rm -f "$log"
}

# package_installed PACKAGE NATIVE: whether PACKAGE is installed. A name without an
# architecture means this machine's, NATIVE (or one for all architectures): dpkg-query
# also answers for the same package of another architecture, which is not the one that
# the host's builds link with.
package_installed() {
    local arch=
    [[ $1 == *:* ]] || arch=$2
    dpkg-query -W -f='${Architecture} ${Status}\n' "$1" 2>/dev/null |
        awk -v want="$arch" '$2 " " $3 " " $4 == "install ok installed" && (want == "" || $1 == want || $1 == "all") { found = 1 }
                             END { exit !found }'
}

# install_packages_for LIST [ARCH]: installs what packages_for names.
install_packages_for() {
    local said packages
    said=$(packages_for "$@") || return 1
    mapfile -t packages <<< "$said"
    install_packages "${packages[@]}"
}

# Installs those of the packages given that are missing, each once: first one line with
# how many they are, then, once apt's lists are fresh, how many apt installs with what
# they need and how much it downloads, then its progress.
install_packages() {
    local wanted=("$@") missing=() p start=$SECONDS kept module native
    for kept in "${PKG_CONFIG_KEPT[@]}"; do
        read -r module kept <<< "$kept"
        pkg-config --exists "$module" 2>/dev/null || wanted+=($kept)
    done
    native=$(dpkg --print-architecture)
    for p in "${wanted[@]}"; do
        [[ " ${missing[*]} " != *" $p "* ]] || continue
        package_installed "$p" "$native" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local noun=packages
    [ ${#missing[@]} -ne 1 ] || noun=package
    echo "installing ${#missing[@]} $noun: ${missing[*]}"
    wait_for_package_manager || return 1
    enable_architectures "${missing[@]}" || return 1
    # Once per run of a script: a second install (scripts/test.sh's, of the packages
    # that the tests need besides) finds the lists that the first one fetched.
    if [ -z "${APT_LISTS_UPDATED:-}" ]; then
        echo "apt: updating its package lists"
        apt_update || return 1
        APT_LISTS_UPDATED=1
    fi
    # Without what they recommend: that is for the desktops of a package's users, and
    # all that the builds and the tests need, the table names.
    local plan
    plan=$(apt_plan --no-install-recommends "${missing[@]}") ||
        { echo "apt-get cannot install them: its simulation failed" >&2; return 1; }
    local count bytes
    count=$(awk '$1 == "Inst" && !seen[$2]++ { n++ } END { print n + 0 }' <<< "$plan")
    bytes=$(awk -v q="'" 'substr($1, 1, 1) == q && !seen[$2]++ { total += $3 } END { printf "%.0f\n", total }' <<< "$plan")
    echo "apt: $count packages to install with what they need, $(human_size "$bytes") to download"
    apt_install "$start" --no-install-recommends "${missing[@]}" || return 1
    echo "apt: done in $(time_since "$start")"
}
