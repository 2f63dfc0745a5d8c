#!/usr/bin/env bash
# scripts/release.sh refuses what it must not ship and leaves nothing half-made, run in
# a clone of the repository's last commit:
#   - a change that is not committed: it says so and stops before building anything;
#   - a tag that is not v<version>: it says so and stops;
#   - a step that fails (here the Debian package's build, made to fail in the clone): it
#     stops at that step with its message, and no release folder and no SHA256SUMS are
#     left, not even those of an earlier run.
# Usage: release_test.sh SOURCE_DIR VERSION
set -euo pipefail
source=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A fresh clone of the last commit, with the release script as it stands in the tree
# under test committed on top.
clone() {
    rm -rf "$work/clone"
    git clone -q "$source" "$work/clone"
    git -C "$work/clone" config user.email test@example.org
    git -C "$work/clone" config user.name test
    cp "$source/scripts/release.sh" "$source/scripts/packages.sh" "$work/clone/scripts/"
    git -C "$work/clone" commit -qam "The release script under test" || true
}
# Runs the release script in the clone; it must fail and say `expected`.
expect_refusal() {
    local expected=$1 said status=0
    shift
    said=$(cd "$work/clone" && bash scripts/release.sh "$@" 2>&1) || status=$?
    [ "$status" -ne 0 ] || fail "release.sh succeeded where it must stop; it said: $said"
    grep -qF "$expected" <<< "$said" || fail "release.sh did not say \"$expected\"; it said: $said"
    [ ! -e "$work/clone/build/release-files" ] || fail "a release folder was left behind"
    [ -z "$(find "$work/clone/build" -name 'SHA256SUMS*' 2>/dev/null)" ] || fail "a SHA256SUMS was left behind"
}

clone
echo "a change" >> "$work/clone/README.md"
expect_refusal "changes that are not committed"
echo "refuses an uncommitted change"

clone
expect_refusal "is not v$version" "v$version.1"
echo "refuses a tag other than v$version"

clone
mkdir -p "$work/clone/build/release-files"
touch "$work/clone/build/release-files/SHA256SUMS"
printf '#!/usr/bin/env bash\necho "package: the build broke" >&2\nexit 1\n' > "$work/clone/scripts/package.sh"
git -C "$work/clone" commit -qam "A package build that fails"
expect_refusal "building the Debian package failed"
echo "stops at a failing step and leaves no release folder"
