#!/usr/bin/env bash
# Builds the classic SDL 1.2, always from the same source: the libsdl1.2 source package of
# Debian 12 (bookworm), whatever the host's release (later releases ship only sdl12-compat,
# under the classic packages' names too). It builds it for one of two targets:
#
#   windows   64-bit Windows, cross-built with Debian's MinGW-w64 (scripts/windows-sdl.sh)
#   host      this machine (x86_64-linux-gnu), with the classic X11 video driver and the
#             dummy one, no audio, joystick or CD-ROM (scripts/test-classic-sdl.sh)
#
# The cache lies outside the clone and is shared by every clone, in three folders:
#
#   <cache>/sdl-<version>/source/           the fetched .dsc and tarballs (the only step
#                                           that needs the network), for both targets
#   <cache>/windows-sdl-<version>/prefix/   SDL for Windows as installed: bin/SDL.dll, lib/
#       share/doc/SDL/                      (sdl.pc among them), include/; its licence
#       src/                                (COPYING, the LGPL 2.1), README-SDL.txt and
#                                           README; the source that was built, as one tarball
#   <cache>/host-sdl-<version>/prefix/      SDL for this machine as installed: lib/
#                                           (libSDL-1.2.so.0, pkgconfig/sdl.pc), include/
#
# <cache> is ${XDG_CACHE_HOME:-$HOME/.cache}/flood, or /var/tmp/flood-<uid> when that path
# has a blank or a letter beyond ASCII, in which SDL's configure cannot build.
#
# The fetch asks apt with a sources list and a state folder of its own (a deb-src entry
# for bookworm, signed by the Debian archive keyring, at the Debian mirror that the host's
# apt already uses), so nothing under /etc/apt changes and the system's package lists are
# neither updated nor left with an extra entry. apt checks the files against the signed
# index, the script checks the .dsc against the SHA-256 below and the tarballs against the
# .dsc. A finished build is reused while this script is unchanged.
#
#   classic-sdl.sh TARGET            fetches and builds what is missing, prints the prefix last
#   classic-sdl.sh TARGET --prefix   prints where the prefix lies, and does nothing else
#   classic-sdl.sh TARGET --source   prints where the fetched source lies, and does nothing else
set -euo pipefail
script=$(realpath "$0")
cd "$(dirname "$0")/.."

# ---- constants -----------------------------------------------------------------------
SOURCE_PACKAGE=libsdl1.2
SOURCE_VERSION=1.2.15+dfsg2-8
SOURCE_SUITE=bookworm
DSC=${SOURCE_PACKAGE}_$SOURCE_VERSION.dsc
DSC_SHA256=ff6cf187235703226f91af9d636255c5d7141bf1a693aa37293ceeb11430cc33
KEYRING=/usr/share/keyrings/debian-archive-keyring.gpg
WINDOWS_HOST=x86_64-w64-mingw32
# Debian cuts the libraries in sdl.pc down to -lSDL, which loses the entry point's
# libraries (-lmingw32 -lSDLmain -mwindows) that a Windows program needs.
UNWANTED_PATCH=debian/patches/dont_propagate_lpthread.diff
# A path that configure and make can build in: no blank, nothing beyond ASCII.
PLAIN_PATH='^[A-Za-z0-9/._+-]+$'

# ---- where -------------------------------------------------------------------------
target=${1:-}
case $target in
    windows | host) shift ;;
    *)
        echo "classic-sdl: the first argument is the target, windows or host, not '$target'" >&2
        exit 1
        ;;
esac
name=$target-sdl

fail() {
    echo "$name: $*" >&2
    exit 1
}
say() {
    echo "$name: $*" >&2
}

cache_root() {
    local preferred=${XDG_CACHE_HOME:-${HOME:-/nonexistent}/.cache}/flood
    if LC_ALL=C grep -Eq "$PLAIN_PATH" <<< "$preferred"; then
        echo "$preferred"
    else
        echo "/var/tmp/flood-$(id -u)"
    fi
}
root=$(cache_root)
shared=$root/sdl-$SOURCE_VERSION
source_dir=$shared/source
cache=$root/$name-$SOURCE_VERSION
prefix=$cache/prefix
stamp=$prefix/.built

case ${1:-} in
    --prefix) echo "$prefix"; exit 0 ;;
    --source) echo "$source_dir"; exit 0 ;;
    "") ;;
    *) fail "unknown argument '$1' (none, --prefix or --source)" ;;
esac

. scripts/lib/install_packages.sh
install_packages_for "$target-sdl" || fail "could not install the packages of the list $target-sdl (scripts/needs.txt)"
mkdir -p "$cache" "$shared" || fail "cannot make the cache folders $cache and $shared"
# One build of a target at a time in the shared cache; a second clone waits for the first.
exec 9> "$cache/lock" || fail "cannot open $cache/lock"
flock 9 || fail "cannot lock $cache/lock"

# The compiler: for Windows its win32 thread flavour, whose programs need no pthread DLL.
if [ "$target" = windows ]; then
    CC=$WINDOWS_HOST-gcc-win32
    LD=$WINDOWS_HOST-ld
    command -v "$CC" >/dev/null || fail "$CC is missing ($(packages_named "program:$CC"))"
else
    CC=gcc
    LD=ld
    command -v "$CC" >/dev/null || fail "$CC is missing ($(packages_named "program:$CC"))"
fi

# The recipe is this script and the toolchain: a build made by another version of
# either is made again.
recipe="$SOURCE_VERSION $(sha256sum < "$script" | cut -d ' ' -f 1) $("$CC" --version | head -n 1)"
recipe+=" $("$LD" --version | head -n 1)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$recipe" ]; then
    echo "$prefix"
    exit 0
fi

# ---- the source ------------------------------------------------------------------------
# True when FOLDER holds the pinned .dsc and every file it lists, with their checksums.
source_complete() {
    local folder=$1
    [ -f "$folder/$DSC" ] || return 1
    [ "$(sha256sum < "$folder/$DSC" | cut -d ' ' -f 1)" = "$DSC_SHA256" ] || return 1
    awk '/^Checksums-Sha256:/ { listed = 1; next } /^[^ ]/ { listed = 0 } listed { print $1 "  " $3 }' \
        "$folder/$DSC" | (cd "$folder" && sha256sum --check --quiet --status)
}

# The host's own Debian mirror, which apt already uses (with its proxy, if any); the
# script knows no mirror of its own.
debian_mirror() {
    local uri
    uri=$(apt-get indextargets --format '$(REPO_URI)' "Created-By: Packages" "Label: Debian" 2>/dev/null |
        head -n 1) || true
    [ -n "$uri" ] || fail "apt knows no Debian mirror to fetch $SOURCE_PACKAGE's source from: add the" \
        "Debian mirror you use to apt's sources (/etc/apt/sources.list.d/) and run apt-get update"
    echo "$uri"
}

# apt's first error in LOG, or else its first warning, or else its last line.
first_error() {
    grep -m 1 '^E:' "$1" || grep -m 1 '^W:' "$1" || tail -n 1 "$1"
}

fetch_source() {
    local mirror fetch log found
    [ -f "$KEYRING" ] || fail "no Debian archive keyring at $KEYRING ($(packages_named "file:$KEYRING"))"
    mirror=$(debian_mirror)
    say "fetching $SOURCE_PACKAGE $SOURCE_VERSION from $mirror $SOURCE_SUITE (a few seconds)"
    # A temporary folder that the user _apt can reach (the cache may lie in a home it
    # cannot enter): apt downloads as _apt when run as root.
    fetch=$(mktemp -d) || fail "cannot make a temporary folder for the fetch"
    trap 'rm -rf "$fetch"' EXIT
    chmod 755 "$fetch"
    mkdir -p "$fetch/lists" "$fetch/cache" "$fetch/sources.list.d" "$fetch/download"
    {
        echo "Types: deb-src"
        echo "URIs: $mirror"
        echo "Suites: $SOURCE_SUITE"
        echo "Components: main"
        echo "Signed-By: $KEYRING"
    } > "$fetch/flood.sources"
    # Read after apt.conf.d, so the host's proxy and mirror settings stay; the hooks that
    # follow a system update have no business after this one.
    cat > "$fetch/apt.conf" <<EOF
#clear APT::Update::Pre-Invoke;
#clear APT::Update::Post-Invoke;
#clear APT::Update::Post-Invoke-Success;
Dir::Etc::sourcelist "$fetch/flood.sources";
Dir::Etc::sourceparts "$fetch/sources.list.d";
Dir::State::lists "$fetch/lists";
Dir::Cache "$fetch/cache";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
EOF
    if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
        chown _apt "$fetch/download"
    fi
    log=$fetch/apt.log
    APT_CONFIG=$fetch/apt.conf apt-get -q --error-on=any update > "$log" 2>&1 ||
        fail "apt-get update of $mirror $SOURCE_SUITE's source index failed: $(first_error "$log")"
    (cd "$fetch/download" && APT_CONFIG=$fetch/apt.conf apt-get -q source --download-only \
        "$SOURCE_PACKAGE=$SOURCE_VERSION") > "$log" 2>&1 ||
        fail "apt-get source $SOURCE_PACKAGE=$SOURCE_VERSION failed: $(first_error "$log")"
    [ -f "$fetch/download/$DSC" ] || fail "apt-get source left no $DSC"
    found=$(sha256sum < "$fetch/download/$DSC" | cut -d ' ' -f 1)
    [ "$found" = "$DSC_SHA256" ] || fail "$DSC has SHA-256 $found, not the pinned $DSC_SHA256"
    source_complete "$fetch/download" || fail "the files that $DSC lists do not match its checksums"
    rm -rf "$source_dir"
    mkdir -p "$source_dir"
    cp "$fetch/download"/* "$source_dir/"
    rm -rf "$fetch"
    trap - EXIT
}

# One fetch at a time for both targets; the fetched source is only read afterwards.
exec 8> "$shared/lock" || fail "cannot open $shared/lock"
flock 8 || fail "cannot lock $shared/lock"
if ! source_complete "$source_dir"; then
    fetch_source
fi
flock -u 8

# ---- the build -------------------------------------------------------------------------
work=$cache/work
rm -rf "$work" "$prefix"
mkdir -p "$work"
# dpkg-source's own name for the tree, which the tarball keeps.
tree=$SOURCE_PACKAGE-${SOURCE_VERSION%-*}
src=$work/$tree
say "unpacking and configuring SDL ${SOURCE_VERSION%+*} for $target (about 20 s)"
dpkg-source -x "$source_dir/$DSC" "$src" > "$work/unpack.log" 2>&1 ||
    fail "dpkg-source could not unpack $DSC: $(tail -n 1 "$work/unpack.log")"
(cd "$src" && patch -R -p1 -s < "$UNWANTED_PATCH") || fail "could not reverse $UNWANTED_PATCH"

# The same source gives the same bytes: times from the source's own changelog (as when
# Debian builds it), no time stamp in the DLL's header, no build path in what is built.
# The DLL is linked without symbols, which nobody who runs it needs: a strip afterwards
# would write the time of the strip into its header.
PE_LDFLAGS="-Wl,--no-insert-timestamp -Wl,--strip-all"
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Timestamp) ||
    fail "no date in $SOURCE_PACKAGE's debian/changelog"
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
umask 022

build=$work/build
mkdir -p "$build"

# The Windows program ships SDL's licence, its READMEs and the source that was built: the
# tarball is made before configure, so it holds exactly that source.
ship_windows_source() {
    mkdir -p "$prefix/src" "$prefix/share/doc/SDL"
    tar -C "$work" --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" \
        --owner=0 --group=0 --numeric-owner --mode='u+rw,go-w,a+rX' -cf - "$tree" |
        gzip -9n > "$prefix/src/sdl-$SOURCE_VERSION-source.tar.gz" || fail "could not pack the source into $prefix/src"
    cp "$src/COPYING" "$src/README-SDL.txt" "$src/README" "$prefix/share/doc/SDL/"
}

# Without --disable-stdio-redirect SDLmain writes standard error into a file beside the
# program instead. NASM is left out so that the build does not depend on whether the host
# happens to have it; pkg-config sees nothing of the host's Linux libraries.
configure_windows() {
    PKG_CONFIG_LIBDIR=$build/no-pkgconfig PKG_CONFIG_PATH='' \
        "$src/configure" --host="$WINDOWS_HOST" CC="$CC" CXX="$WINDOWS_HOST-g++-win32" --prefix="$prefix" \
        --disable-stdio-redirect --disable-nasm \
        CFLAGS="-O2 -ffile-prefix-map=$work=." LDFLAGS="$PE_LDFLAGS"
}

# The video part is the classic one, X11 linked as Debian links it; the subsystems and
# drivers that the demo never opens stay out, and with them their build dependencies.
# No rpath: the tests find the library through LD_LIBRARY_PATH, which shows what they load.
configure_host() {
    "$src/configure" --prefix="$prefix" CC="$CC" CFLAGS="-O2" \
        --disable-static --disable-rpath --disable-nasm --enable-video-x11 --disable-x11-shared \
        --disable-audio --disable-joystick --disable-cdrom --disable-video-opengl \
        --disable-video-fbcon --disable-video-directfb --disable-video-svga --disable-dga \
        --disable-video-dga --disable-video-ps3 --disable-input-tslib
}

# configure drops the X11 driver without a word when it finds no X11 headers.
check_host_config() {
    grep -q '^#define SDL_VIDEO_DRIVER_X11 1' include/SDL_config.h ||
        { echo "configure found no X11 to build the X11 video driver with ($(packages_named header:X11/Xlib.h)," \
               "$(packages_named header:X11/extensions/Xext.h))"; exit 1; }
}

[ "$target" != windows ] || ship_windows_source
(
    cd "$build"
    "configure_$target" >configure.log 2>&1 || { tail -n 30 configure.log >&2; exit 1; }
    [ "$target" = windows ] || check_host_config >&2
    say "building SDL ${SOURCE_VERSION%+*} for $target (under a minute)"
    make -j"$(nproc)" >make.log 2>&1 || { tail -n 30 make.log >&2; exit 1; }
    make install >install.log 2>&1 || { tail -n 30 install.log >&2; exit 1; }
) || fail "the SDL build failed (logs in $build)"
rm -rf "$work"
echo "$recipe" > "$stamp"
echo "$prefix"
