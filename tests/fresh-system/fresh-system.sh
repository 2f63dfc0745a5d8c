#!/usr/bin/env bash
# Runs the README's test command on a fresh Debian system laid out as an installed one:
# /tmp and /dev/shm each a tmpfs, the clone on the disk in a folder with a blank in its
# name, either in a user's home folder (the user has passwordless sudo and runs
# `bash scripts/test.sh`) or in root's (root runs `CI=true bash .ci/run`, as CI does).
#
#   fresh-system.sh base RELEASE
#       makes the pristine base of RELEASE (bookworm, trixie...) with mmdebstrap, once;
#       again when its folder is removed
#   fresh-system.sh run RELEASE user|root CPUS [COMMIT [REPO]]
#       runs the test command once on a fresh copy of the base, pinned to the cores CPUS
#       (taskset's list, e.g. 7,8), on COMMIT (default HEAD) of the repository REPO
#       (default the one holding this script); prints the folder of its results, and
#       exits with the command's status
#   fresh-system.sh matrix COMMIT [REPO] CPUS CPUS CPUS CPUS
#       the four runs (bookworm user, bookworm root, trixie user, trixie root) side by
#       side, each on its own cores, then a summary of them (also kept in
#       results/matrix-COMMIT-TIME.txt); fails when one of them failed
#
# FRESH_SYSTEM_COMMAND, when set, is run in the clone instead of the test command (by
# bash, as the user or as root): to look at the system that a run gets, say.
# FRESH_SYSTEM_ENTER=chroot enters the copy with chroot instead, which denies it user
# namespaces, as a container or a hardened kernel may.
#
# Needs root and mmdebstrap (apt-get install mmdebstrap). The mirrors are those of this
# machine's apt sources, with the release's suites. Everything lies under FRESH_SYSTEM_DIR
# (default /var/tmp/flood-fresh-system): base/RELEASE, the bases, kept; runs/NAME, a run's
# copy, removed when the run ends; results/NAME, what a run leaves:
#   log       all that the command printed, stdout and stderr
#   status    its exit status
#   times     its total time, the "==> [time]" lines, each step's time, ctest's totals
#   failures  the lines of failed tests and their messages, from the log
#
# A copy trusts the certificate authorities that this machine's admin added (those in
# /usr/local/share/ca-certificates), as an installed system on the same network would.
# The copy is entered with pivot_root in mount, PID, UTS and IPC namespaces of its own,
# not with chroot: the kernel refuses a chrooted process a user namespace, which a real
# system grants (and Chromium's sandbox uses). The mounts live in the run's own mount
# namespace and go with it; the copy is removed only when none of them is seen from here.
set -euo pipefail

FRESH_SYSTEM_DIR=${FRESH_SYSTEM_DIR:-/var/tmp/flood-fresh-system}
# The packages that an installed system has besides those that mmdebstrap's apt
# variant brings; passwd brings useradd.
BASE_PACKAGES=git,ca-certificates,sudo,passwd
# The user of a user's run, and where each run's clone lies.
USER_NAME=dev
USER_CLONE="/home/$USER_NAME/my flood"
ROOT_CLONE="/root/my flood"
# Where the bundle of the commit lies in the copy: the clone's origin.
BUNDLE_PATH=/srv/flood.bundle
BUNDLE_BRANCH=main
# Where Debian keeps the certificate authorities that an admin adds.
LOCAL_AUTHORITIES=/usr/local/share/ca-certificates
# The releases and users of a matrix, in the order of its CPUS arguments.
MATRIX_RUNS=("bookworm user" "bookworm root" "trixie user" "trixie root")
# What a run's environment holds, as a login would set it.
ROOT_PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

fail() {
    echo "fresh-system: $*" >&2
    exit 1
}

# ---- the mirrors: from this machine's apt sources -----------------------------------

# Prints "URI SUITE" for each deb entry of apt's sources, one-line and deb822 alike.
apt_entries() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk '$1 == "deb" { i = 2; if ($i ~ /^\[/) while ($i !~ /\]$/) i++; if ($2 ~ /^\[/) i++; print $i, $(i + 1) }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk 'function flush() { if (types ~ /(^| )deb( |$)/ && enabled != "no")
                                    for (u in uris) for (s in suites) print uris[u], suites[s]
                                types = ""; enabled = ""; delete uris; delete suites }
             /^[ \t]*$/ { flush(); next }
             /^#/ { next }
             { key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ /, "")
               if (key == "types") types = $0
               else if (key == "enabled") enabled = tolower($0)
               else if (key == "uris") split($0, uris, " ")
               else if (key == "suites") split($0, suites, " ") }
             END { flush() }' "$file"
    done
}

# The mirror whose entries carry SUITE, the first one found.
mirror_of() {
    apt_entries | awk -v suite="$1" '$2 == suite { print $1; exit }'
}

# Prints the sources of RELEASE for mmdebstrap, one entry a line: this machine's Debian
# mirror and its security mirror, found by this machine's own release's suites.
release_sources() {
    local release=$1 codename main security
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    main=$(mirror_of "$codename")
    security=$(mirror_of "$codename-security")
    [ -n "$main" ] || fail "apt's sources name no mirror for $codename"
    echo "deb $main $release main"
    echo "deb $main $release-updates main"
    [ -z "$security" ] || echo "deb $security $release-security main"
}

# ---- the base -----------------------------------------------------------------------

make_base() {
    mkdir -p "$FRESH_SYSTEM_DIR/base"
    # One maker of a base at a time; a run that waits for it then finds it made.
    (
        flock 8
        make_base_now "$1"
    ) 8>"$FRESH_SYSTEM_DIR/base/.$1.lock"
}

make_base_now() {
    local release=$1 base=$FRESH_SYSTEM_DIR/base/$1 sources=()
    if [ -d "$base" ]; then
        echo "the base of $release is there: $base"
        return 0
    fi
    command -v mmdebstrap >/dev/null || fail "mmdebstrap is missing: apt-get install mmdebstrap"
    mapfile -t sources < <(release_sources "$release")
    rm -rf "$base.new"
    echo "making the base of $release in $base from: ${sources[*]}"
    mmdebstrap --variant=apt --include="$BASE_PACKAGES" "$release" "$base.new" "${sources[@]}" \
        > "$FRESH_SYSTEM_DIR/base/$release.log" 2>&1 ||
        { tail -n 20 "$FRESH_SYSTEM_DIR/base/$release.log" >&2; fail "mmdebstrap of $release failed"; }
    mv "$base.new" "$base"
    echo "made the base of $release: $base"
}

# ---- a run --------------------------------------------------------------------------

# A bundle of COMMIT of REPO as the one branch BUNDLE_BRANCH, written to FILE.
make_bundle() {
    local repo=$1 commit=$2 file=$3 scratch
    scratch=$(mktemp -d)
    git -c init.defaultBranch="$BUNDLE_BRANCH" init -q --bare "$scratch/repo.git"
    git -C "$scratch/repo.git" fetch -q "$repo" "$commit:refs/heads/$BUNDLE_BRANCH"
    git -C "$scratch/repo.git" bundle create -q "$file" HEAD "$BUNDLE_BRANCH"
    rm -rf "$scratch"
}

# Makes the copy ROOT of the base an installed system with the clone's bundle in it, the
# user, and a host name.
prepare_copy() {
    local release=$1 root=$2 bundle=$3 host=fresh-$1
    cp -a "$FRESH_SYSTEM_DIR/base/$release" "$root"
    cp "$bundle" "$root$BUNDLE_PATH"
    chmod 644 "$root$BUNDLE_PATH"
    rm -f "$root/etc/resolv.conf"
    cat /etc/resolv.conf > "$root/etc/resolv.conf"
    echo "$host" > "$root/etc/hostname"
    printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n::1\tlocalhost ip6-localhost ip6-loopback\n' \
        "$host" > "$root/etc/hosts"
    # The certificate authorities that this machine's admin added (a network that
    # inspects TLS has one), so that the system reaches the registries as this one does.
    if compgen -G "$LOCAL_AUTHORITIES/*.crt" > /dev/null; then
        cp "$LOCAL_AUTHORITIES"/*.crt "$root$LOCAL_AUTHORITIES/"
        chroot "$root" update-ca-certificates > "$root.authorities.log" 2>&1 ||
            { cat "$root.authorities.log" >&2; fail "update-ca-certificates failed in $root"; }
        rm -f "$root.authorities.log"
    fi
    chroot "$root" useradd --create-home --shell /bin/bash --groups sudo "$USER_NAME"
    echo "$USER_NAME ALL=(ALL) NOPASSWD: ALL" > "$root/etc/sudoers.d/$USER_NAME"
    chmod 440 "$root/etc/sudoers.d/$USER_NAME"
}

# What is mounted at or below ROOT, as this namespace sees it.
mounts_below() {
    findmnt -rn -o TARGET | awk -v root="$1" 'index($0, root) == 1'
}

run_one() {
    local release=$1 who=$2 cpus=$3 commit=${4:-HEAD} repo=${5:-} name root out status start
    [ "$(id -u)" -eq 0 ] || fail "needs root"
    [ "$who" = user ] || [ "$who" = root ] || fail "the runner is user or root, not '$who'"
    [ -n "$repo" ] || repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
    commit=$(git -C "$repo" rev-parse --verify "$commit^{commit}")
    make_base "$release" >&2
    name=$release-$who-${commit:0:7}-$(date -u +%Y%m%dT%H%M%S)-$BASHPID
    root=$FRESH_SYSTEM_DIR/runs/$name
    out=$FRESH_SYSTEM_DIR/results/$name
    mkdir -p "$FRESH_SYSTEM_DIR/runs" "$out"
    make_bundle "$repo" "$commit" "$out/flood.bundle"
    prepare_copy "$release" "$root" "$out/flood.bundle"
    {
        echo "release $release, run by $who on cores $cpus, commit $commit, entered with ${FRESH_SYSTEM_ENTER:-pivot_root}"
    } > "$out/about"
    start=$SECONDS
    status=0
    # The run's own copy of this script enters the system.
    cp "$0" "$out/fresh-system.sh"
    taskset -c "$cpus" unshare --mount --pid --fork --uts --ipc --propagation private \
        bash "$out/fresh-system.sh" __inside "$root" "$who" "$release" < /dev/null > "$out/log" 2>&1 || status=$?
    echo "$status" > "$out/status"
    summarise "$out" "$((SECONDS - start))"
    if [ -n "$(mounts_below "$root")" ]; then
        echo "fresh-system: still mounted below $root, so it stays:" >&2
        mounts_below "$root" >&2
    else
        rm -rf --one-file-system "$root"
    fi
    rm -f "$out/flood.bundle"
    echo "$out"
    return "$status"
}

# Writes OUT/times and OUT/failures from OUT/log; SECONDS_TAKEN is the whole run's.
summarise() {
    local out=$1 taken=$2
    {
        echo "total $taken s ($((taken / 60)) min $((taken % 60)) s), status $(cat "$out/status")"
        grep -a '^==> \[' "$out/log" || true
        echo "each step's time, till the next step's line:"
        awk '/^==> \[/ {
                 stamp = $0; sub(/^==> \[/, "", stamp); sub(/\].*/, "", stamp)
                 if (stamp ~ / min /) { split(stamp, part, / min /); at = part[1] * 60 + part[2] }
                 else at = stamp + 0
                 what = $0; sub(/^==> \[[^]]*\] /, "", what); sub(/ \(.*|:.*/, "", what)
                 if (count++) printf "%6d s  %s\n", at - last, step
                 step = what; last = at
             }
             END { if (count) printf "  from %d s  %s\n", last, step }' "$out/log"
        grep -a 'Total Test time' "$out/log" | sed 's/^/ctest: /' || true
    } > "$out/times"
    # ctest's list of failed tests, and the lines that failed tests said why with: gtest's
    # failures and a test script's FAIL lines, each with its line number in the log.
    awk '/The following tests FAILED:/ { list = 1; print NR ": " $0; next }
         list && /^[ \t]+[0-9]+ - / { print NR ": " $0; next }
         { list = 0 }
         /\*\*\*Failed|\*\*\*Timeout|\*\*\*Exception|\(Failed\)|\[  FAILED  \]|^FAIL|: Failure$|^fresh-system: the command/ { print NR ": " $0 }' \
        "$out/log" > "$out/failures"
}

# In the run's namespaces, as their PID 1: mounts what an installed system has, enters the
# copy (with pivot_root, or with chroot where FRESH_SYSTEM_ENTER=chroot) and runs the test
# command there.
inside() {
    local root=$1 who=$2 release=$3 umount
    umount=$(command -v umount)
    mount --make-rprivate /
    mount --bind "$root" "$root"
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --make-rslave "$root/sys"
    mount --rbind /dev "$root/dev"
    mount --make-rslave "$root/dev"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
    mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
    mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
    mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/tmp"
    hostname "fresh-$release"
    if [ "${FRESH_SYSTEM_ENTER:-pivot_root}" = chroot ]; then
        # As a chroot does it, without user namespaces: to see what a system that denies
        # them does (a container, a chroot, a hardened kernel).
        cp "$0" "$root/run/fresh-system.sh"
        exec chroot "$root" /bin/bash /run/fresh-system.sh __enter "$who"
    fi
    cd "$root"
    mkdir -p .old-root
    pivot_root . .old-root
    cd /
    # The system may have no umount (Debian's mount is not essential): this machine's.
    "/.old-root$umount" -l /.old-root
    rmdir /.old-root
    enter "$who"
}

# In the system: clones the bundle and runs the test command, as the user or as root.
enter() {
    local who=$1 status=0 clone home command path
    export PATH=$ROOT_PATH
    echo "fresh-system: $(. /etc/os-release && echo "$PRETTY_NAME"), $(nproc) cores, as $who," \
        "entered with ${FRESH_SYSTEM_ENTER:-pivot_root}"
    for path in / /tmp /dev/shm /home /root; do
        echo "fresh-system: $path lies on $(findmnt -rn -o FSTYPE -T "$path" | tail -n 1)"
    done
    if [ "$who" = user ]; then
        clone=$USER_CLONE home=/home/$USER_NAME
        runuser -u "$USER_NAME" -- git clone -q "$BUNDLE_PATH" "$clone"
        echo "fresh-system: $(runuser -u "$USER_NAME" -- git -C "$clone" log -1 --format='%h %s')"
        command=$(printf 'cd %q && %s' "$clone" "${FRESH_SYSTEM_COMMAND:-bash scripts/test.sh}")
        # A login shell of the user, as a terminal on the desktop gives.
        env -i TERM=dumb "$(command -v runuser)" -l "$USER_NAME" -c "$command" || status=$?
    else
        clone=$ROOT_CLONE home=/root
        git clone -q "$BUNDLE_PATH" "$clone"
        echo "fresh-system: $(git -C "$clone" log -1 --format='%h %s')"
        (cd "$clone" && env -i PATH="$ROOT_PATH" HOME="$home" CI=true \
            bash -c "${FRESH_SYSTEM_COMMAND:-bash .ci/run}") || status=$?
    fi
    echo "fresh-system: the command ended with status $status"
    return "$status"
}

matrix() {
    local commit=$1 repo='' pids=() outs=() cpus=() i status=0 release who dir summary
    shift
    [ $# -eq 4 ] || { repo=$1; shift; }
    [ $# -eq 4 ] || fail "matrix COMMIT [REPO] CPUS CPUS CPUS CPUS"
    [ -n "$repo" ] || repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
    cpus=("$@")
    make_base bookworm
    make_base trixie
    mkdir -p "$FRESH_SYSTEM_DIR/results"
    for i in 0 1 2 3; do
        read -r release who <<< "${MATRIX_RUNS[$i]}"
        outs[i]=$(mktemp "$FRESH_SYSTEM_DIR/results/.matrix-XXXXXX")
        run_one "$release" "$who" "${cpus[i]}" "$commit" "$repo" > "${outs[i]}" 2>&1 &
        pids[i]=$!
    done
    for i in 0 1 2 3; do
        wait "${pids[i]}" || status=1
    done
    summary=$FRESH_SYSTEM_DIR/results/matrix-$(git -C "$repo" rev-parse --short "$commit")-$(date -u +%Y%m%dT%H%M%S).txt
    for i in 0 1 2 3; do
        dir=$(tail -n 1 "${outs[i]}")
        echo "---- ${MATRIX_RUNS[$i]}: $dir"
        cat "$dir/about" "$dir/times" "$dir/failures" 2>/dev/null || cat "${outs[i]}"
        rm -f "${outs[i]}"
    done | tee "$summary"
    echo "this summary is in $summary"
    return "$status"
}

main() {
    case ${1:-} in
        base) [ $# -eq 2 ] || fail "base RELEASE"; make_base "$2" ;;
        run) [ $# -ge 4 ] || fail "run RELEASE user|root CPUS [COMMIT [REPO]]"; shift; run_one "$@" ;;
        matrix) shift; [ $# -ge 5 ] || fail "matrix COMMIT [REPO] CPUS CPUS CPUS CPUS"; matrix "$@" ;;
        __inside) shift; inside "$@" ;;
        __enter) shift; enter "$@" ;;
        *) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
    esac
}

# On one line, so that bash has read all of this file before it runs any of it: a run
# goes on unharmed when the file changes under it (a checkout of another commit, say).
main "$@"; exit
