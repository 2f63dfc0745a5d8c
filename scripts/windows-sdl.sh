#!/usr/bin/env bash
# Cross-builds the classic SDL 1.2 for 64-bit Windows with Debian's MinGW-w64 from
# Debian's own source package, and caches it under build/windows-sdl/:
#
#   prefix/                   SDL as installed: bin/SDL.dll, lib/ (sdl.pc among them), include/
#   prefix/share/doc/SDL/     its licence (COPYING, the LGPL 2.1), README-SDL.txt and README
#   prefix/src/               the source that was built, as one tarball, for the LGPL
#
# Debian ships no Windows SDL. For the run only, a deb-src entry with the same address and
# signing key as the system's Debian entry lets `apt-get source` fetch the source; apt
# checks it against the signed index before unpacking. A finished build is reused. Run by
# scripts/windows.sh, scripts/test.sh and scripts/bench.sh; prints the prefix last.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_packages "${WINDOWS_SDL_PACKAGES[@]}"

SOURCE_PACKAGE=libsdl1.2
HOST=x86_64-w64-mingw32
# Debian cuts the libraries in sdl.pc down to -lSDL, which loses the entry point's
# libraries (-lmingw32 -lSDLmain -mwindows) that a Windows program needs.
UNWANTED_PATCH=debian/patches/dont_propagate_lpthread.diff
cache=$PWD/build/windows-sdl
prefix=$cache/prefix
stamp=$prefix/.built

fail() {
    echo "windows-sdl: $*" >&2
    exit 1
}

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# The deb-src entry: the system's Debian entry for its own release, with Types deb-src.
. /etc/os-release
entry_file=/etc/apt/sources.list.d/flood-sdl-source.sources
debian_entry() {
    apt-get indextargets --format '$(REPO_URI) $(SOURCESENTRY)' "Created-By: Packages" \
        "Origin: ${ID^}" "Codename: $VERSION_CODENAME" "Component: main" | head -n 1
}
# Signed-By of the entry's stanza (deb822 files number their stanzas) or of its line.
signed_by() {
    local file=${1%:*} index=${1##*:}
    case $file in
        *.sources) awk -v want="$index" 'BEGIN { RS = ""; FS = "\n" } NR == want {
                       for (i = 1; i <= NF; i++) if ($i ~ /^Signed-By:/) { sub(/^Signed-By:[ \t]*/, "", $i); print $i } }' "$file" ;;
        *) sed -n "${index}p" "$file" | grep -o 'signed-by=[^] ]*' | cut -d= -f2 ;;
    esac
}
remove_entry() {
    [ -f "$entry_file" ] || return 0
    "${sudo[@]}" rm -f "$entry_file"
    "${sudo[@]}" apt-get update -qq || true
}

fetch_source() {
    local found uri key
    found=$(debian_entry)
    [ -n "$found" ] || fail "no Debian '$VERSION_CODENAME' main entry in apt's sources"
    uri=${found%% *}
    key=$(signed_by "${found#* }")
    trap remove_entry EXIT
    {
        echo "Types: deb-src"
        echo "URIs: $uri"
        echo "Suites: $VERSION_CODENAME"
        echo "Components: main"
        [ -z "$key" ] || echo "Signed-By: $key"
    } | "${sudo[@]}" tee "$entry_file" >/dev/null
    "${sudo[@]}" apt-get update -qq
    rm -rf "$cache/source"
    mkdir -p "$cache/source"
    (cd "$cache/source" && apt-get source -qq "$SOURCE_PACKAGE" >/dev/null) ||
        fail "apt-get source $SOURCE_PACKAGE failed"
    remove_entry
    trap - EXIT
}

tree() {
    find "$cache/source" -mindepth 1 -maxdepth 1 -type d -name "${SOURCE_PACKAGE}-*" | head -n 1
}

# The stamp is written last, so a build that was cut short is made again.
if [ -s "$stamp" ] && [ -f "$prefix/lib/pkgconfig/sdl.pc" ] && [ -f "$prefix/bin/SDL.dll" ]; then
    echo "$prefix"
    exit 0
fi

# The win32 thread flavour of the compiler, whose programs need no pthread DLL.
CC=$HOST-gcc-win32
command -v "$CC" >/dev/null || fail "$CC is missing (package g++-mingw-w64-x86-64-win32)"
fetch_source
src=$(tree)
[ -n "$src" ] || fail "apt-get source left no $SOURCE_PACKAGE tree"
version=$(cd "$src" && dpkg-parsechangelog -S Version)
(cd "$src" && patch -R -p1 -s < "$UNWANTED_PATCH") || fail "could not reverse $UNWANTED_PATCH"

# The tarball is made before configure, so it holds exactly the source that is built.
rm -rf "$prefix"
mkdir -p "$prefix/src" "$prefix/share/doc/SDL"
tar -C "$(dirname "$src")" -czf "$prefix/src/sdl-$version-source.tar.gz" "$(basename "$src")"
cp "$src/COPYING" "$src/README-SDL.txt" "$src/README" "$prefix/share/doc/SDL/"

# Without --disable-stdio-redirect SDLmain writes standard error into a file beside the
# program instead.
build=$cache/build
rm -rf "$build"
mkdir -p "$build"
(
    cd "$build"
    "$src/configure" --host="$HOST" CC="$CC" --prefix="$prefix" --disable-stdio-redirect >configure.log 2>&1 ||
        { tail -n 30 configure.log >&2; exit 1; }
    make -j"$(nproc)" >make.log 2>&1 || { tail -n 30 make.log >&2; exit 1; }
    make install >install.log 2>&1 || { tail -n 30 install.log >&2; exit 1; }
) || fail "the SDL build failed (logs in $build)"
# The library is built with debugging information, which nobody who runs it needs.
"$HOST-strip" --strip-unneeded "$prefix/bin/SDL.dll"
echo "$version" > "$stamp"
echo "$prefix"
