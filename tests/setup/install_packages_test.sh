#!/usr/bin/env bash
# install_packages (scripts/lib/install_packages.sh) against a fake apt-get, dpkg and sudo
# on PATH:
#   - each missing package is named and installed once, however often it is asked for,
#     without what it recommends; a name without an architecture is missing while only
#     another architecture's package of that name is installed;
#   - before apt installs, one line says how many packages it installs with what they
#     need and how much it downloads, a file that two installs share counted once;
#   - its progress comes as a line every tenth of the download and of the setting up,
#     and apt's own chatter stays out;
#   - a failing install or an unknown package shows apt's error lines and stops;
#   - while another package manager holds dpkg's lock (a real dpkg on a database of the
#     test's own), it says in one line whom it waits for, and once the lock is let go
#     it goes on and succeeds, apt run only then; if the lock is still held when the
#     wait is up, it gives up, saying so, without running apt.
# Usage: install_packages_test.sh SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
source=$1
work=$(scratch_dir)

# ---- the fakes -----------------------------------------------------------------------
# apt's and dpkg's state, and so their locks, lie in the test's folder; a real dpkg run
# on that database (REAL_DPKG) holds its lock as another installer would.
fake_apt_state "$work/apt"
export FAKE_ADMIN=$work/apt/dpkg REAL_DPKG
REAL_DPKG=$(command -v dpkg)
# Each package that the fake apt-get knows needs one more, "libshared"; each file is
# FILE_SIZE bytes. A package named "broken" fails to set up; "nosuch" is unknown. Each
# call notes itself, and "locked" where dpkg's lock was held as it began, as a dpkg of its
# own that takes the lock finds.
export FILE_SIZE=1500000
fake=$work/bin
mkdir -p "$fake"
cat > "$fake/apt-get" <<'FAKE'
#!/usr/bin/env bash
export LC_ALL=C
echo "$*" >> "$FAKE_CALLS"
"$REAL_DPKG" --admindir="$FAKE_ADMIN" --force-not-root --set-selections < /dev/null 2>/dev/null ||
    echo "locked: $*" >> "$FAKE_CALLS"
mode=install packages=()
while [ $# -gt 0 ]; do
    case $1 in
        update) exit 0 ;;
        -s) mode=simulate ;;
        --print-uris) mode=uris ;;
        -o) shift ;;
        -*|install) ;;
        *) packages+=("$1") ;;
    esac
    shift
done
for p in "${packages[@]}"; do
    if [ "$p" = nosuch ]; then
        echo "E: Unable to locate package $p" >&2
        exit 100
    fi
done
packages+=(libshared)
case $mode in
    simulate)
        for p in "${packages[@]}"; do echo "Inst $p (1.0 Debian:12 [amd64])"; echo "Conf $p (1.0 Debian:12 [amd64])"; done ;;
    uris)
        for p in "${packages[@]}"; do echo "'file:/srv/fake-archive/pool/$p.deb' ${p}_1.0_amd64.deb $FILE_SIZE MD5Sum:0"; done ;;
    install)
        for percent in $(seq 0 2.5 100); do
            echo "dlstatus:1:$percent:Retrieving file 1 of ${#packages[@]}" >&3
            echo "Get:1 file:/srv/fake-archive/pool/x.deb [1 kB]"
        done
        for percent in $(seq 0 2.5 100); do
            echo "pmstatus:libfoo:armhf:$percent:Setting up libfoo:armhf" >&3
            echo "Setting up libfoo:armhf (1.0) ..."
            if [[ " ${packages[*]} " == *" broken "* ]] && [ "$percent" = 50.0 ]; then
                echo "pmerror:broken:50:installed broken package post-installation script subprocess returned error exit status 1" >&3
                echo "E: Sub-process /usr/bin/dpkg returned an error code (1)" >&2
                exit 100
            fi
        done ;;
esac
FAKE
# Installed: what FAKE_INSTALLED lists, each line NAME (this machine's, amd64) or
# NAME:ARCH (ARCH all: for every architecture). Asked for a NAME, it answers for each
# architecture's package of that name, as dpkg-query does, and with the architecture
# first where the format asks for it.
cat > "$fake/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
asked=${!#} found=1 format=$2
while IFS= read -r line; do
    name=${line%%:*} arch=amd64
    [[ $line != *:* ]] || arch=${line#*:}
    if [ "$name:$arch" = "$asked" ] || [ "$name" = "$asked" ]; then
        if [[ $format == *Architecture* ]]; then echo "$arch install ok installed"; else echo "install ok installed"; fi
        found=0
    fi
done < "$FAKE_INSTALLED"
exit $found
FAKE
# Every architecture that the packages name is known already.
cat > "$fake/dpkg" <<'FAKE'
#!/usr/bin/env bash
case $1 in
    --print-architecture) echo amd64 ;;
    --print-foreign-architectures) printf 'arm64\narmhf\n' ;;
    *) exit 1 ;;
esac
FAKE
fake_program "$fake/pkg-config" 'exit 0'
fake_program "$fake/sudo" 'exec "$@"'
chmod +x "$fake"/*
export FAKE_CALLS=$work/calls FAKE_INSTALLED=$work/installed

# run NAME PACKAGE...: install_packages with the fakes; its status in $work/NAME.status,
# its output in $work/NAME.out and $work/NAME.err.
run() {
    local name=$1
    shift
    : > "$FAKE_CALLS"
    set +e
    (PATH=$fake:$PATH; . "$source/scripts/lib/install_packages.sh"; install_packages "$@") \
        > "$work/$name.out" 2> "$work/$name.err"
    echo $? > "$work/$name.status"
    set -e
}
said() {
    cat "$work/$1.out" "$work/$1.err"
}
expect_line() {
    local name=$1 stream=$2 pattern=$3
    grep -qE -- "$pattern" "$work/$name.$stream" || fail "$name: no line matching '$pattern' on std$stream; it said:
$(said "$name")"
}
expect_no_line() {
    local name=$1 pattern=$2
    ! said "$name" | grep -qE -- "$pattern" || fail "$name: a line matching '$pattern'; it said:
$(said "$name")"
}

# ---- asked twice, installed once -----------------------------------------------------
echo gtest > "$FAKE_INSTALLED"
run twice cmake gtest dpkg-dev cmake dpkg-dev wine dpkg-dev
[ "$(cat "$work/twice.status")" -eq 0 ] || fail "twice: the install failed: $(said twice)"
expect_line twice out '^installing 3 packages: cmake dpkg-dev wine$'
installs=$(grep -v -e '^update' -e ' -s ' -e '--print-uris' "$FAKE_CALLS")
[ "$(grep -c . <<< "$installs")" -eq 1 ] || fail "twice: not one install: $installs"
grep -q -- '--no-install-recommends cmake dpkg-dev wine$' <<< "$installs" ||
    fail "twice: not cmake, dpkg-dev and wine once, without what they recommend: $installs"
plans=$(grep -e ' -s ' -e '--print-uris' "$FAKE_CALLS")
! grep -qv -- '--no-install-recommends' <<< "$plans" || fail "twice: a plan with what they recommend: $plans"
# cmake, dpkg-dev and wine, with libshared, which both installs need, once.
expect_line twice out "^apt: 4 packages to install with what they need, 6 MB to download$"
expect_no_line twice 'Setting up|Get:|fake-archive'
# Each install: a line at each tenth of the download and of the setting up, no more.
for percent in 10 50 100; do
    [ "$(grep -c "^apt: downloaded $percent % (" "$work/twice.out")" -eq 1 ] ||
        fail "twice: not one download line at $percent %: $(said twice)"
    [ "$(grep -c "^apt: unpacked and set up $percent % (" "$work/twice.out")" -eq 1 ] ||
        fail "twice: not one setting-up line at $percent %: $(said twice)"
done
[ "$(grep -c '^apt: ' "$work/twice.out")" -le 24 ] || fail "twice: too many progress lines: $(said twice)"
expect_line twice out '^apt: done in [0-9]+ s$'

# ---- another architecture's package of the name ----------------------------------------
printf '%s\n' libgtest-dev:arm64 python3-debian:all libsdl-dev libsdl-dev:armhf > "$FAKE_INSTALLED"
run arch libgtest-dev libgtest-dev:arm64 python3-debian libsdl-dev libsdl-dev:armhf libsdl-dev:arm64
[ "$(cat "$work/arch.status")" -eq 0 ] || fail "arch: the install failed: $(said arch)"
expect_line arch out '^installing 2 packages: libgtest-dev libsdl-dev:arm64$'

# ---- nothing missing: silent -------------------------------------------------------------
printf '%s\n' cmake gtest > "$FAKE_INSTALLED"
run nothing cmake gtest cmake
[ "$(cat "$work/nothing.status")" -eq 0 ] && [ ! -s "$FAKE_CALLS" ] && [ -z "$(said nothing)" ] ||
    fail "nothing missing: apt ran or something was said: $(said nothing)"

# ---- failures: apt's own error lines, and a stop -------------------------------------
: > "$FAKE_INSTALLED"
# name, packages, a line that stderr must hold
failures=(
    "broken|cmake broken|^E: Sub-process /usr/bin/dpkg returned an error code \\(1\\)$"
    "dpkg-error|cmake broken|^apt: dpkg failed on broken: installed broken package post-installation script"
    "unknown|cmake nosuch|^E: Unable to locate package nosuch$"
)
for failure in "${failures[@]}"; do
    IFS='|' read -r name packages pattern <<< "$failure"
    read -ra packages <<< "$packages"
    run "$name" "${packages[@]}"
    [ "$(cat "$work/$name.status")" -ne 0 ] || fail "$name: install_packages did not fail: $(said "$name")"
    expect_line "$name" err "$pattern"
    expect_no_line "$name" '^apt: done'
done
grep -qv -e '^update' -e ' -s ' -e '--print-uris' "$FAKE_CALLS" && fail "unknown: apt installed after its simulation failed"
grep -q '^locked' "$FAKE_CALLS" && fail "apt ran while dpkg's lock was held, with no other package manager there"
echo "install_packages: each package once, its size and progress said, apt's errors shown"

# ---- a busy package manager ------------------------------------------------------------
# hold_lock FIFO: a real dpkg that holds its lock on the test's database while it reads
# the selections that FIFO brings, until FIFO's writer closes it; returns once the lock
# is held. dpkg takes it before it reads, and warns of the first line, which names an
# unknown package (Probe, which the writer sends first), once it has read it.
Probe=flood-lock-probe
hold_lock() {
    local tries
    : > "$1.said"
    "$REAL_DPKG" --admindir="$FAKE_ADMIN" --force-not-root --set-selections < "$1" 2> "$1.said" &
    holder=$!
    at_exit "kill $holder 2>/dev/null"
    for tries in $(seq 100); do
        ! grep -q "$Probe" "$1.said" || return 0
        sleep 0.1
    done
    fail "the dpkg that was to hold the lock did not read its first line; it said: $(cat "$1.said")"
}
# waiting_line BOUND: the line that says whom the install waits for, and for how long.
waiting_line() {
    echo "^apt: another package manager is busy: waiting for dpkg \\(process [0-9]+\\), which holds $FAKE_ADMIN/lock-frontend, for at most $1$"
}

# Held until the install has said whom it waits for: the fifo's writer closes it then
# (or once the wait would have given up).
: > "$FAKE_INSTALLED"
mkfifo "$work/busy"
(exec 7> "$work/busy"
 echo "$Probe install" >&7
 for tries in $(seq 4000); do
     ! grep -q 'another package manager is busy' "$work/busy.out" 2>/dev/null || break
     sleep 0.1
 done) &
at_exit "kill $! 2>/dev/null"
hold_lock "$work/busy"
run busy cmake
[ "$(cat "$work/busy.status")" -eq 0 ] || fail "busy: the install failed: $(said busy)"
expect_line busy out "$(waiting_line '5 min')"
[ "$(grep -c 'another package manager is busy' "$work/busy.out")" -eq 1 ] || fail "busy: not one line for the wait: $(said busy)"
grep -qx 'update -qq' "$FAKE_CALLS" && grep -q -- '--no-install-recommends cmake$' "$FAKE_CALLS" ||
    fail "busy: apt did not update and install: $(cat "$FAKE_CALLS")"
! grep -q '^locked' "$FAKE_CALLS" || fail "busy: apt ran while the other dpkg held the lock: $(cat "$FAKE_CALLS")"
expect_line busy out '^apt: done in '
wait "$holder" || fail "busy: the dpkg that held the lock failed"

# Held until the wait, cut to a second here, is up: the fifo's writer stays till then.
mkfifo "$work/held"
{ echo "$Probe install"; exec sleep 600; } > "$work/held" &
writer=$!
at_exit "kill $writer 2>/dev/null"
hold_lock "$work/held"
: > "$FAKE_CALLS"
set +e
(PATH=$fake:$PATH; . "$source/scripts/lib/install_packages.sh"; APT_LOCK_WAIT_SECONDS=1; install_packages cmake) \
    > "$work/held.out" 2> "$work/held.err"
echo $? > "$work/held.status"
set -e
kill "$writer"
[ "$(cat "$work/held.status")" -ne 0 ] || fail "held: the install went on while the lock was held: $(said held)"
expect_line held out "$(waiting_line '1 s')"
expect_line held err "^apt: gave up after 1 s: dpkg \\(process [0-9]+\\) still holds $FAKE_ADMIN/lock-frontend; run this again once it has finished$"
[ ! -s "$FAKE_CALLS" ] || fail "held: apt ran while the other dpkg held the lock: $(cat "$FAKE_CALLS")"
echo "install_packages: waits for a busy package manager, saying whom for, then goes on; gives up when the wait is up"
