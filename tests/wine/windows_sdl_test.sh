#!/usr/bin/env bash
# scripts/windows-sdl.sh run from a clone whose path has a blank and letters beyond
# ASCII, as a user's clone may lie: it builds SDL for Windows in its cache outside the
# clone, prints the prefix last, and makes the same bytes as the build the tests use,
# which was made in another folder. Its cache here is a fresh one, seeded with the source
# that the set-up fetched, and the script runs without a network where this machine can
# take one away, so the test never reaches it.
#
# Usage: windows_sdl_test.sh TREE REFERENCE_PREFIX FETCHED_SOURCE
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
tree=$1 reference=$2 fetched=$3
scratch=$(scratch_dir)
clone="$scratch/a clone – ünïcode"
mkdir -p "$clone"
cp -r "$tree/scripts" "$clone/"
script=$clone/scripts/windows-sdl.sh

# ---- where the cache lies --------------------------------------------------------------
# A cache home with a blank is passed over for one that configure can build in.
where=$(XDG_CACHE_HOME="$scratch/cache with a blank" bash "$script" --prefix)
case $where in
    *" "*) fail "with a blank in XDG_CACHE_HOME the prefix is '$where', which has one too" ;;
    /var/tmp/flood-"$(id -u)"/*) ;;
    *) fail "with a blank in XDG_CACHE_HOME the prefix is '$where', not under /var/tmp/flood-$(id -u)" ;;
esac
export XDG_CACHE_HOME=$scratch/cache
prefix=$(bash "$script" --prefix)
case $prefix in
    "$XDG_CACHE_HOME"/flood/*) ;;
    *) fail "the prefix '$prefix' is not in XDG_CACHE_HOME's flood folder" ;;
esac

# ---- the build ---------------------------------------------------------------------------
source_dir=$(bash "$script" --source)
mkdir -p "$source_dir"
cp "$fetched"/* "$source_dir/" || fail "no fetched source in $fetched"

offline_prefix
said=$("${offline[@]}" bash "$script" 2>&1) || fail "the script failed: $said"
last=$(tail -n 1 <<< "$said")
[ "$last" = "$prefix" ] || fail "the script printed '$last' last, not its prefix $prefix: $said"
if grep -q 'fetching' <<< "$said"; then
    fail "the script fetched the source although it was in its cache: $said"
fi

# What the zip ships from SDL: the same bytes as those of the reference build.
for file in bin/SDL.dll "src/sdl-*-source.tar.gz" share/doc/SDL/COPYING share/doc/SDL/README-SDL.txt \
    share/doc/SDL/README; do
    # The pattern stays unquoted: it is a glob.
    # shellcheck disable=SC2206
    made=("$prefix"/$file)
    # shellcheck disable=SC2206
    want=("$reference"/$file)
    [ -f "${made[0]}" ] || fail "the build made no $file"
    cmp -s "${made[0]}" "${want[0]}" || fail "$file differs from the one in $reference"
done
[ -f "$prefix/lib/pkgconfig/sdl.pc" ] || fail "the build made no lib/pkgconfig/sdl.pc"
leaks=$(grep -a -c -F -e "$scratch" "$prefix/bin/SDL.dll" "$prefix"/lib/*.a | grep -v ':0$' || true)
[ -z "$leaks" ] || fail "the build's folder is named inside: $leaks"

# A second run finds the build finished and only prints the prefix.
again=$("${offline[@]}" bash "$script" 2>&1) || fail "the second run failed: $again"
[ "$again" = "$prefix" ] || fail "the second run printed more than the prefix: $again"
echo "windows_sdl_test: built in $prefix, the same bytes as $reference"
