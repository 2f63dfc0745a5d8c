#!/usr/bin/env bash
# scripts/release.sh refuses what it must not ship and leaves nothing half-made. In a
# clone of the tree under test:
#   - a change that is not committed: it says so and stops before building anything;
#   - a tag that is not v<version>: it says so and stops;
#   - a step that fails (here the Debian package's build, made to fail in the clone): it
#     stops at that step with its message, and no release folder and no SHA256SUMS are
#     left, not even those of an earlier run.
# In the source as its tarball holds it (git archive's, without git), whose
# data/source-commit is missing or holds no valid commit time or id: one line that names
# the file, status 1, no release folder.
# Usage: release_test.sh SOURCE_DIR VERSION
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
source=$1 version=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/tree_under_test.sh"
work=$(scratch_dir)

tree_under_test "$source" "$work/repository"
clone() {
    rm -rf "$work/clone"
    git clone -q "$work/repository" "$work/clone"
    git -C "$work/clone" config user.email test@example.org
    git -C "$work/clone" config user.name test
}
# Runs the release script in DIR; it must fail and say `expected`, and leave no release.
expect_refusal() {
    local dir=$1 expected=$2 said status=0
    shift 2
    said=$(cd "$dir" && bash scripts/release.sh "$@" 2>&1) || status=$?
    [ "$status" -ne 0 ] || fail "release.sh succeeded where it must stop; it said: $said"
    grep -qF "$expected" <<< "$said" || fail "release.sh did not say \"$expected\"; it said: $said"
    [ ! -e "$dir/build/release-files" ] || fail "a release folder was left behind"
    [ -z "$(find "$dir/build" -name 'SHA256SUMS*' 2>/dev/null)" ] || fail "a SHA256SUMS was left behind"
    refusal=$said refusal_status=$status
}

clone
echo "a change" >> "$work/clone/README.md"
expect_refusal "$work/clone" "changes that are not committed"
echo "refuses an uncommitted change"

clone
expect_refusal "$work/clone" "is not v$version" "v$version.1"
echo "refuses a tag other than v$version"

clone
mkdir -p "$work/clone/build/release-files"
touch "$work/clone/build/release-files/SHA256SUMS"
fake_program "$work/clone/scripts/deb.sh" 'echo "package: the build broke" >&2; exit 1'
git -C "$work/clone" commit -qam "A package build that fails"
expect_refusal "$work/clone" "building the Debian package failed"
echo "stops at a failing step and leaves no release folder"

# The source tarball's tree, with its commit file changed by a sed script ("" removes it).
clone
commit_file=data/source-commit
cases=(
    "no commit file||"
    "no time line|/^time=/d"
    "a time that is no number|s/^time=.*/time=12ab/"
    "a time git archive did not fill in|s/^time=.*/time=\$Format:%ct\$/"
    "a time before 1980|s/^time=.*/time=1000/"
    "no commit id|s/^commit=.*/commit=/"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r what script _ <<< "$entry"
    rm -rf "$work/unpacked"
    mkdir "$work/unpacked"
    git -C "$work/clone" archive --format=tar --prefix=flood/ HEAD | tar -x -C "$work/unpacked"
    tree=$work/unpacked/flood
    grep -q '^time=[0-9]' "$tree/$commit_file" || fail "git archive did not fill in $commit_file: $(cat "$tree/$commit_file")"
    if [ -z "$script" ]; then
        rm "$tree/$commit_file"
    else
        sed -i "$script" "$tree/$commit_file"
    fi
    expect_refusal "$tree" "$commit_file" "v$version"
    [ "$refusal_status" -eq 1 ] || fail "with $what, release.sh exited with $refusal_status, not 1"
    [ "$(wc -l <<< "$refusal")" -eq 1 ] || fail "with $what, release.sh said more than one line: $refusal"
    echo "refuses a source tarball with $what: $refusal"
done
