#!/usr/bin/env bash
# The release is reproducible: scripts/release.sh, run inside the release's own source
# tarball, unpacked as a user would, gives byte for byte the files that were built before
# from the clone: the source tarball that release.sh packs in a clean clone, and the
# packages, the Windows zip, the page's zip and the page in one file that the platform
# presets' workflows made in the checkout (the every-test build brings each up to date;
# LIST... are the lists of the files that each ships, cmake/shipped-files.cmake). The page's zip holds the web build's files
# (in WEB_BUILD), each with the commit's time, and SHA256SUMS is the checksums of the
# files built before. The rebuild differs from those builds in all that must not matter:
# another folder, with a blank in its path, no git checkout (so the commit's time and id
# come from the tarball), another umask, time zone and locale, and a source that is only
# what the tarball holds. Both take one time, EPOCH: a preset packs with the release's
# time (cmake/packaging.cmake), and the tree under test is committed at that time, which
# a release takes as its SOURCE_DATE_EPOCH. The rebuild builds everything afresh; it
# shares only the installed packages and the pinned SDL source that the set-up fetched.
# Where a network namespace can be made, the runs have no network at all. The rebuild
# also lies on another filesystem than the clone's builds: a tmpfs of its own where a
# mount namespace can be made, so that what follows the filesystem (the sizes it gives
# folders, the order in which a folder lists its files) shows as a difference.
#
# On a difference the test names every file that differs, or that only one side has,
# and shows the start of diffoscope's report on the first.
# Usage: reproducible_test.sh SOURCE_DIR VERSION EPOCH WEB_BUILD LIST...
# (The script runs itself again as reproducible_test.sh --rebuild-in TMPFS ARGUMENT...,
# inside the mount namespace where TMPFS is the tmpfs.)
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
rebuild_root=
if [ "${1:-}" = --rebuild-in ]; then
    rebuild_root=$2
    shift 2
fi
arguments=("$@")
source=$1 version=$2 epoch=$3 web_build=$4
shift 4
preset_files=()
for list in "$@"; do
    [ -s "$list" ] || fail "no $list: the platform preset's configure writes it"
    mapfile -t -O "${#preset_files[@]}" preset_files < "$list"
done
here=$(cd "$(dirname "$0")" && pwd)
. "$here/tree_under_test.sh"

# ---- constants -----------------------------------------------------------------------
# Lines of a failed run's output, and of diffoscope's report, that are shown.
LOG_LINES=40
REPORT_LINES=80

work=$(scratch_dir)

# ---- the rebuild on another filesystem -------------------------------------------------
# A tmpfs can be mounted in a mount namespace of one's own as root, or where user
# namespaces are allowed (as root inside one). The script then runs itself again in
# there, the tmpfs mounted on a fresh folder; the tmpfs goes with the namespace.
filesystem() {
    stat -f -c %T "$1"
}
clone_side=$(filesystem "$(dirname "${preset_files[0]}")")
if [ -z "$rebuild_root" ] && [ "$clone_side" != tmpfs ]; then
    tmpfs=$(scratch_dir)
    # shellcheck disable=SC2016 # sh expands them
    mount_tmpfs=(sh -c 'mount -t tmpfs -o mode=0755 flood-rebuild "$1" && shift && exec "$@"' sh "$tmpfs")
    for namespace in "unshare --mount" "unshare --mount --map-root-user"; do
        # shellcheck disable=SC2086 # the words of the command, split on purpose
        if why=$($namespace "${mount_tmpfs[@]}" true 2>&1); then
            status=0
            $namespace "${mount_tmpfs[@]}" bash "$0" --rebuild-in "$tmpfs" "${arguments[@]}" || status=$?
            exit "$status"
        fi
    done
    echo "no tmpfs can be mounted for the rebuild here (${why:-no reason given}):" \
         "it runs on the filesystem of $work, $(filesystem "$work")"
elif [ -z "$rebuild_root" ]; then
    echo "the clone's builds lie on a tmpfs: the rebuild runs on the filesystem of $work, $(filesystem "$work")"
fi

# The runs have no network where a network namespace can be made (as root, or where
# user namespaces are allowed): what the set-up fetched must be enough.
offline_prefix
[ ${#offline[@]} -gt 0 ] || echo "no network namespace can be made here: the runs keep the network"

# Runs the release script in DIR under UMASK, with the environment settings that follow
# (a time zone and a locale), and after -- the script's own arguments; all it says goes
# to DIR's log.
release_in() {
    local dir=$1 mask=$2 settings=()
    shift 2
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        settings+=("$1")
        shift
    done
    [ $# -eq 0 ] || shift
    (cd "$dir" && umask "$mask" && env -u LC_ALL -u LANG -u LANGUAGE -u TZ "${settings[@]}" \
        "${offline[@]}" bash scripts/release.sh "$@") > "$dir.log" 2>&1
}
# Fails, with the end of DIR's log, when its run failed or made no release folder;
# otherwise prints that folder, which the release script printed last.
expect_release() {
    local dir=$1 status=$2 what=$3 folder
    folder=$(tail -n 1 "$dir.log")
    if [ "$status" -ne 0 ] || [ ! -f "$folder/SHA256SUMS" ]; then
        tail -n "$LOG_LINES" "$dir.log" >&2
        fail "the release $what failed (status $status)"
    fi
    printf '%s\n' "$folder"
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

# Every file of two release folders compared byte for byte, SHA256SUMS among them; HINT
# follows the failure.
compare() {
    local first=$1 second=$2 what=$3 hint=$4 file differing=()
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
    fail "$what: not the same bytes; $hint"
}

# ---- what was built before: the platform presets' files ------------------------------
built=$work/built
mkdir "$built"
page_files=(index.html flood.js flood.wasm)
for file in "${preset_files[@]}" "${page_files[@]/#/$web_build/}"; do
    [ -f "$file" ] || fail "no $file: the platform presets build it (cmake --build --preset every-test runs each one's workflow)"
done
cp "${preset_files[@]}" "$built/"
# The page's zip: the web build's files in name order under the folder
# flood-<version>-web/, which has no entry of its own (cmake/reproducible-zip.cmake),
# every member with the commit's time.
python3 - "$built/flood-$version-web.zip" "flood-$version-web" "$web_build" "$epoch" \
    "${page_files[@]}" <<'EOF' || fail "the page's zip is not that of the web build's files"
import os, sys, time, zipfile
path, top, folder, epoch, names = sys.argv[1], sys.argv[2] + "/", sys.argv[3], int(sys.argv[4]), sys.argv[5:]
stamp = time.gmtime(epoch)[:6]
with zipfile.ZipFile(path) as archive:
    members = archive.infolist()
    listed = [member.filename for member in members]
    wanted = [top + name for name in sorted(names)]
    if listed != wanted:
        sys.exit(f"the page's zip holds {listed}, not {wanted}")
    for member in members:
        if member.date_time != stamp:
            sys.exit(f"{member.filename} has the time {member.date_time}, not the commit's {stamp}")
        name = member.filename[len(top):]
        if name:
            with open(os.path.join(folder, name), "rb") as built:
                if archive.read(member) != built.read():
                    sys.exit(f"{member.filename} is not the web build's {name}")
EOF

# ---- the source tarball, packed in a clone -------------------------------------------
tree_under_test "$source" "$work/repository" "$epoch"
first=$work/first/flood
git clone -q "$work/repository" "$first"
status=0
release_in "$first" 0022 TZ=UTC LC_ALL=C -- --source-only || status=$?
first_release=$(expect_release "$first" "$status" "of the source alone in $first")
[ -f "$first_release/flood-$version.tar.gz" ] || fail "release.sh --source-only in $first packed no flood-$version.tar.gz"
cp "$first_release/flood-$version.tar.gz" "$built/"
echo "the clone in $first gave the source tarball"

# ---- its source tarball, unpacked as a user would, elsewhere and otherwise -------------
started=$SECONDS
unpacked="${rebuild_root:-$work}/second folder"
# The release's own scratch folder (its home and cache, the SDL it builds) on the same
# filesystem as the rebuild.
rebuild_settings=()
[ -z "$rebuild_root" ] || rebuild_settings=(TMPDIR="$rebuild_root")
mkdir "$unpacked"
(umask 0077 && tar --no-same-owner --no-same-permissions -xzf "$built/flood-$version.tar.gz" \
    -C "$unpacked") || fail "could not unpack the release's source tarball"
rebuilt=$unpacked/flood-$version
[ ! -e "$rebuilt/.git" ] || fail "the source tarball holds a .git"
status=0
release_in "$rebuilt" 0077 'TZ=<+14>-14' LANG=C.UTF-8 "${rebuild_settings[@]}" || status=$?
rebuilt_release=$(expect_release "$rebuilt" "$status" "inside the unpacked source tarball")
grep -q "rebuilding the published source" "$rebuilt.log" ||
    fail "inside the unpacked tarball, release.sh did not say that it rebuilds a published source: $(cat "$rebuilt.log")"
check_complete "$rebuilt_release"
echo "its source tarball, unpacked in $rebuilt, gave a release ($((SECONDS - started)) s)" \
     "on $(filesystem "$rebuilt"), beside the clone's builds on $clone_side"

# ---- the two compared ----------------------------------------------------------------
# SHA256SUMS of the files built before, from the same inputs.
(cd "$built" && LC_ALL=C.UTF-8 sha256sum -- * > SHA256SUMS) || fail "could not sum the files built before"
check_complete "$built"
compare "$built" "$rebuilt_release" "the builds from the clone and the release from its unpacked tarball" \
    "a preset's files older than the tree under test differ too (cmake --workflow --preset NAME builds them again)"
echo "the release from its unpacked source tarball has the bytes of the builds from the clone"
