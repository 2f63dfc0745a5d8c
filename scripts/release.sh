#!/usr/bin/env bash
# Builds every file of a release into build/release-files/ and prints that folder last:
#
#   flood-<version>.tar.gz             the source of the commit
#   flood_<version>_<arch>.deb         the Debian packages: amd64 (scripts/deb.sh),
#                                      arm64 and armhf (scripts/arm.sh)
#   flood-<version>-windows-x64.zip    the Windows program (scripts/windows.sh)
#   flood-<version>.html               the page in one file, which opens from disk,
#   flood-<version>-web.zip            and the page's folder, to serve (scripts/web.sh)
#   SHA256SUMS                         the checksums of all of them
#
# Each file but the tarball and the checksums is what a platform preset's workflow makes,
# by its script, as the list that the preset's build writes names it
# (cmake/shipped-files.cmake).
#
# The release is reproducible: the same source gives the same bytes, wherever and by
# whomever it is built (on Debian 12, amd64, with the packages installed here). It first
# packs the source tarball, then unpacks that tarball into a fresh folder and builds every
# other file there, in fresh build folders, so the tarball is proven to build what is
# published and no earlier build can reach a release. Every step has one time, the
# commit's (SOURCE_DATE_EPOCH), and a fixed environment.
#
# In a git checkout the source is the last commit: the script refuses a tree with changes
# that are not committed. In an unpacked source tarball, where there is no git, it rebuilds
# that published source, with the commit's time and id that data/source-commit carries.
# With a tag as its argument (the forge's release passes the one it was started by), the
# script first checks that the tag is v<version>. With --source-only first, it packs the
# source tarball alone, with its SHA256SUMS (what the release test compares with the
# tarball that a release packs again from it). It stops at the first step that fails:
# the release folder appears only once every file and the checksums are complete.
set -euo pipefail
cd "$(dirname "$0")/.."

# ---- constants -----------------------------------------------------------------------
OUT=build/release-files
PARTIAL=build/release-files.partial
# The source and its builds, made afresh by every run.
WORK=build/release-work
COMMIT_FILE=data/source-commit
# What the build steps see of the environment: the system's own tools, one time zone and
# locale, the commit's time; a home and a cache of their own, whose folder has a plain
# name (SDL's configure cannot build under a blank).
SYSTEM_PATH=/usr/sbin:/usr/bin:/sbin:/bin
PASSED_ON=(http_proxy https_proxy no_proxy)
PLAIN_PATH='^[A-Za-z0-9/._+-]+$'
# A zip's member times start in 1980.
EARLIEST_TIME=315532800
# Lines of a failed build step's log that are shown.
FAILURE_LINES=30

fail() {
    echo "release: $*" >&2
    exit 1
}
step() {
    echo "release: $*" >&2
}

# ---- the source: its version, commit and time -------------------------------------------
PATH=$SYSTEM_PATH
export LC_ALL=C.UTF-8 TZ=UTC
umask 022
version=$(sed -n 's/^project(flood VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"
source_only=
if [ "${1:-}" = --source-only ]; then
    source_only=1
    shift
fi
if [ $# -gt 0 ] && [ "$1" != "v$version" ]; then
    fail "the tag $1 is not v$version, the version in CMakeLists.txt"
fi

# "time=…" and "commit=…" of a source-commit file, checked: prints "TIME COMMIT".
stored_commit() {
    local file=$1 time commit
    [ -f "$file" ] || { echo "$file is missing"; return 1; }
    time=$(sed -n 's/^time=//p' "$file")
    commit=$(sed -n 's/^commit=//p' "$file")
    if ! [[ $time =~ ^[0-9]{1,12}$ ]] || [ "$time" -lt "$EARLIEST_TIME" ]; then
        echo "$file holds no commit time (seconds since 1970, from 1980 on) (time=$time)"
        return 1
    fi
    if ! [[ $commit =~ ^[0-9a-f]{40}([0-9a-f]{24})?$ ]]; then
        echo "$file holds no commit id (commit=$commit)"
        return 1
    fi
    echo "$time $commit"
}

. scripts/lib/install_packages.sh
if [ -e .git ]; then
    install_packages git
    said=$(git rev-parse --is-inside-work-tree 2>&1) || fail "git cannot read the checkout here: ${said%%$'\n'*}"
    changes=$(git status --porcelain)
    [ -z "$changes" ] || fail "the tree has changes that are not committed; commit or remove them first:
$changes"
    commit=$(git rev-parse HEAD)
    epoch=$(git log -1 --format=%ct HEAD)
else
    said=$(stored_commit "$COMMIT_FILE") || fail "not a git checkout, and $said"
    read -r epoch commit <<< "$said"
    step "no git checkout here: rebuilding the published source of commit $commit"
fi
install_packages_for release

# ---- the source tarball ----------------------------------------------------------------
rm -rf "$OUT" "$PARTIAL" "$WORK"
scratch=
# A run that stops leaves no release folder; its build folders stay in $WORK.
finish() {
    [ -z "$scratch" ] || rm -rf "$scratch"
    rm -rf "$PARTIAL"
}
trap finish EXIT
# The checksums, then the release folder in place at once; prints it.
publish() {
    (cd "$PARTIAL" && sha256sum -- * > SHA256SUMS.partial && mv SHA256SUMS.partial SHA256SUMS) ||
        fail "writing SHA256SUMS failed"
    mv "$PARTIAL" "$OUT"
    rm -rf "$WORK"
    realpath "$OUT"
}
mkdir -p "$PARTIAL" "$WORK/source" "$WORK/unpacked" "$WORK/logs"
name=flood-$version
tarball=$PARTIAL/$name.tar.gz
step "packing the source of ${commit:0:12}"
if [ -e .git ]; then
    git archive --format=tar --prefix="$name/" HEAD | tar -x -C "$WORK/source" ||
        fail "git archive of $commit failed"
    said=$(stored_commit "$WORK/source/$name/$COMMIT_FILE") ||
        fail "git archive did not fill in $COMMIT_FILE ($said): .gitattributes must mark it export-subst"
    [ "$said" = "$epoch $commit" ] || fail "git archive wrote '$said' into $COMMIT_FILE, not '$epoch $commit'"
else
    mkdir "$WORK/source/$name"
    # What git ignores is no part of the source: the builds and a builder's own presets.
    tar -c --exclude=./build --exclude=./CMakeUserPresets.json -f - . | tar -x -C "$WORK/source/$name" ||
        fail "copying the source failed"
fi
# Members in name order, all with the commit's time, owned by root, with the modes git
# gives (whatever the umask that unpacked them); gzip without a name or a time.
tar -C "$WORK/source" --create --format=gnu --sort=name --mtime="@$epoch" --owner=0 --group=0 \
    --numeric-owner --mode='u+rw,go-w,a+rX' -f - "$name" | gzip -9n > "$tarball" ||
    fail "packing $tarball failed"
if [ -n "$source_only" ]; then
    publish
    exit 0
fi

# ---- every other file, built from the tarball ---------------------------------------------
tar -xzf "$tarball" -C "$WORK/unpacked" || fail "unpacking $tarball failed"
tree=$(realpath "$WORK/unpacked/$name")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/flood-release.XXXXXXXX")
[[ $scratch =~ $PLAIN_PATH ]] || { rm -rf "$scratch"; scratch=$(mktemp -d /tmp/flood-release.XXXXXXXX); }
mkdir "$scratch/home" "$scratch/cache"
build_env=(env -i PATH="$SYSTEM_PATH" HOME="$scratch/home" XDG_CACHE_HOME="$scratch/cache" LC_ALL=C.UTF-8 TZ=UTC
           SOURCE_DATE_EPOCH="$epoch")
for variable in "${PASSED_ON[@]}"; do
    [ -z "${!variable:-}" ] || build_env+=("$variable=${!variable}")
done

# The SDL for Windows is built afresh too, from the pinned source that its script keeps
# checked in the shared cache (fetched there when missing).
shared_sdl_source=$(bash scripts/windows-sdl.sh --source) || fail "scripts/windows-sdl.sh names no SDL source folder"
fresh_sdl_source=$("${build_env[@]}" bash "$tree/scripts/windows-sdl.sh" --source) ||
    fail "scripts/windows-sdl.sh names no SDL source folder"
if [ -d "$shared_sdl_source" ]; then
    mkdir -p "$fresh_sdl_source"
    cp -R "$shared_sdl_source/." "$fresh_sdl_source/"
fi

# Each platform's build script prints the paths of the files that its preset ships
# (scripts/lib/presets.sh), one a line; each file's name must carry the version.
# All that the script says besides stays in a log, whose end a failure shows.
take() {
    local what=$1 said file log
    shift
    log=$WORK/logs/${what// /-}.log
    step "building $what"
    if ! said=$("${build_env[@]}" "$@" 2> "$log"); then
        tail -n "$FAILURE_LINES" "$log" >&2
        fail "building $what failed; all that it said is in $log"
    fi
    [ -n "$said" ] || fail "building $what gave no file"
    while IFS= read -r file; do
        [ -f "$file" ] || fail "building $what gave $file, which is no file"
        [[ $(basename "$file") == *"$version"* ]] || fail "$what gave $(basename "$file"), whose name lacks $version"
        [ ! -e "$PARTIAL/$(basename "$file")" ] || fail "$what gave $(basename "$file") a second time"
        cp "$file" "$PARTIAL/"
    done <<< "$said"
}
take "the Debian package" bash "$tree/scripts/deb.sh"
for arch in "${ARM_ARCHITECTURES[@]}"; do
    take "the $arch package" bash "$tree/scripts/arm.sh" "$arch"
done
take "the Windows program" bash "$tree/scripts/windows.sh"
take "the page" bash "$tree/scripts/web.sh" --build-only

publish
