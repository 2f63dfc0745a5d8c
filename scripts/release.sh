#!/usr/bin/env bash
# Builds every file of a release from the committed tree into build/release-files/ and
# prints that folder last:
#
#   flood_<version>_<arch>.deb         the Debian package (scripts/package.sh)
#   flood-<version>-windows-x64.zip    the Windows program (scripts/windows.sh)
#   flood-<version>.html               the page in one file, which opens from disk
#   flood-<version>-web.zip            the page's folder, to serve
#   flood-<version>.tar.gz             the source of the commit
#   SHA256SUMS                         the checksums of all of them
#
# The version is the one in CMakeLists.txt. With a tag as its argument (the forge's
# release passes the one it was started by), the script first checks that the tag is
# v<version>. It refuses a tree with changes that are not committed, whose builds would
# differ from the source tarball, and it stops at the first step that fails: the folder
# appears only once every file and the checksums are complete.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_packages git coreutils

out=build/release-files
staging=build/release-files.partial

fail() {
    echo "release: $*" >&2
    exit 1
}
step() {
    echo "release: $*" >&2
}

version=$(sed -n 's/^project(flood VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"
if [ $# -gt 0 ] && [ "$1" != "v$version" ]; then
    fail "the tag $1 is not v$version, the version in CMakeLists.txt"
fi
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || fail "not a git checkout: the source tarball is made from the commit"
changes=$(git status --porcelain)
[ -z "$changes" ] || fail "the tree has changes that are not committed; commit or remove them first:
$changes"

rm -rf "$out" "$staging"
mkdir -p "$staging"

# Each build script prints its file's path last; the name must carry the version.
take() {
    local what=$1 pattern=$2 file
    shift 2
    step "building $what"
    file=$("$@" | tail -n 1) || fail "building $what failed"
    [ -f "$file" ] || fail "building $what gave no file"
    # shellcheck disable=SC2053 # the pattern is a glob on purpose
    [[ $(basename "$file") == $pattern ]] || fail "$what is $(basename "$file"), not $pattern"
    cp "$file" "$staging/"
}
take "the Debian package" "flood_${version}_*.deb" bash scripts/package.sh
take "the Windows program" "flood-$version-windows-x64.zip" bash scripts/windows.sh

step "building the page"
page=$(bash scripts/web.sh --build-only | tail -n 1) || fail "building the page failed"
cp "$page/flood.html" "$staging/flood-$version.html"
web=$staging/flood-$version-web
mkdir "$web"
cp "$page/index.html" "$page/flood.js" "$page/flood.wasm" "$web/"
(cd "$staging" && cmake -E tar cf "flood-$version-web.zip" --format=zip "flood-$version-web")
rm -r "$web"

step "packing the source of $(git rev-parse --short HEAD)"
git archive --format=tar.gz --prefix="flood-$version/" -o "$staging/flood-$version.tar.gz" HEAD

(cd "$staging" && sha256sum -- * > SHA256SUMS.partial && mv SHA256SUMS.partial SHA256SUMS)
mv "$staging" "$out"
realpath "$out"
