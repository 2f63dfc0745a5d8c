#!/usr/bin/env bash
# The release is reproducible: scripts/release.sh, run in a clean clone, and then run
# again inside that release's own source tarball, unpacked as a user would, gives the
# same files, byte for byte. The second run differs from the first in all that must not
# matter: another folder, with a blank in its path, no git checkout (so the commit's
# time and id come from the tarball), another umask, time zone and locale, and a source
# that is only what the tarball holds. Each run builds everything afresh; they share only
# the installed packages and the pinned SDL source that the set-up fetched. Where a
# network namespace can be made, the runs have no network at all.
#
# On a difference the test names every file that differs, or that only one release has,
# and shows the start of diffoscope's report on the first.
# Usage: reproducible_test.sh SOURCE_DIR VERSION
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
source=$1 version=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/tree_under_test.sh"

# ---- constants -----------------------------------------------------------------------
RELEASE=build/release-files
# Lines of a failed run's output, and of diffoscope's report, that are shown.
LOG_LINES=40
REPORT_LINES=80

work=$(scratch_dir)

# The runs have no network where a network namespace can be made (as root, or where
# user namespaces are allowed): what the set-up fetched must be enough.
offline_prefix
[ ${#offline[@]} -gt 0 ] || echo "no network namespace can be made here: the runs keep the network"

# Runs the release script in DIR under UMASK, with the environment settings that follow
# (a time zone and a locale); all it says goes to DIR's log.
release_in() {
    local dir=$1 mask=$2
    shift 2
    (cd "$dir" && umask "$mask" && env -u LC_ALL -u LANG -u LANGUAGE -u TZ "$@" \
        "${offline[@]}" bash scripts/release.sh) > "$dir.log" 2>&1
}
# Fails, with the end of DIR's log, when its run failed or made no release folder.
expect_release() {
    local dir=$1 status=$2 what=$3
    if [ "$status" -ne 0 ] || [ ! -f "$dir/$RELEASE/SHA256SUMS" ]; then
        tail -n "$LOG_LINES" "$dir.log" >&2
        fail "the release $what failed (status $status)"
    fi
}

# The files every release holds, and SHA256SUMS has the checksum of each of them: a
# package for each of the table of needs' ARM architectures among them.
. "$source/scripts/lib/install_packages.sh"
expected=("flood-$version.tar.gz" "flood_${version}_amd64.deb" "flood-$version-windows-x64.zip"
          "flood-$version.html" "flood-$version-web.zip")
for arch in "${ARM_ARCHITECTURES[@]}"; do
    expected+=("flood_${version}_$arch.deb")
done
check_complete() {
    local folder=$1 file
    for file in "${expected[@]}"; do
        [ -f "$folder/$file" ] || fail "the release in $folder has no $file"
    done
    (cd "$folder" && sha256sum --check --strict --quiet SHA256SUMS) ||
        fail "the files in $folder do not match its SHA256SUMS"
    for file in "$folder"/*; do
        file=$(basename "$file")
        [ "$file" = SHA256SUMS ] || grep -qF "  $file" "$folder/SHA256SUMS" ||
            fail "SHA256SUMS in $folder has no line for $file"
    done
}

# Every file of two release folders compared byte for byte, SHA256SUMS among them.
compare() {
    local first=$1 second=$2 what=$3 file differing=()
    for file in $( (ls "$first"; ls "$second") | sort -u); do
        if [ ! -f "$first/$file" ] || [ ! -f "$second/$file" ] || ! cmp -s "$first/$file" "$second/$file"; then
            differing+=("$file")
        fi
    done
    [ ${#differing[@]} -gt 0 ] || return 0
    echo "$what: these files differ: ${differing[*]}" >&2
    for file in "${differing[@]}"; do
        [ "$file" = SHA256SUMS ] && continue
        if [ ! -f "$first/$file" ] || [ ! -f "$second/$file" ]; then
            echo "only one of the releases has $file" >&2
            continue
        fi
        echo "diffoscope on $file:" >&2
        diffoscope --no-progress --text - --text-color never "$first/$file" "$second/$file" 2>&1 |
            head -n "$REPORT_LINES" >&2 || true
        break
    done
    fail "$what: not the same bytes"
}

# ---- a release in a clone ------------------------------------------------------------
tree_under_test "$source" "$work/repository"
first=$work/first/flood
git clone -q "$work/repository" "$first"
started=$SECONDS
status=0
release_in "$first" 0022 TZ=UTC LC_ALL=C || status=$?
expect_release "$first" "$status" "in $first"
check_complete "$first/$RELEASE"
echo "the clone in $first gave a release ($((SECONDS - started)) s)"

# ---- its source tarball, unpacked as a user would, elsewhere and otherwise -------------
started=$SECONDS
unpacked="$work/second folder"
mkdir "$unpacked"
(umask 0077 && tar --no-same-owner --no-same-permissions -xzf "$first/$RELEASE/flood-$version.tar.gz" \
    -C "$unpacked") || fail "could not unpack the release's source tarball"
rebuilt=$unpacked/flood-$version
[ ! -e "$rebuilt/.git" ] || fail "the source tarball holds a .git"
status=0
release_in "$rebuilt" 0077 'TZ=<+14>-14' LANG=C.UTF-8 || status=$?
expect_release "$rebuilt" "$status" "inside the unpacked source tarball"
grep -q "rebuilding the published source" "$rebuilt.log" ||
    fail "inside the unpacked tarball, release.sh did not say that it rebuilds a published source: $(cat "$rebuilt.log")"
check_complete "$rebuilt/$RELEASE"
compare "$first/$RELEASE" "$rebuilt/$RELEASE" "the clone and its unpacked tarball"
echo "its source tarball, unpacked in $rebuilt, gave the same release ($((SECONDS - started)) s)"
