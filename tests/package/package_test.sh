#!/usr/bin/env bash
# The Debian package that ships, flood_<version>_<arch>.deb as the demo preset's package
# preset makes it, has the right control fields (its dependencies computed from the
# binary, among them the package of the SDL 1.2 runtime that the binary links) and
# exactly the listed files under /usr.
# Usage: package_test.sh DEB EXPECTED_LIST VERSION
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
deb=$1 expected=$2 version=$3
for tool in dpkg-deb dpkg-query; do
    command -v "$tool" >/dev/null || fail "$tool is missing (package dpkg)"
done
[ -f "$deb" ] || fail "no $deb; cmake --workflow --preset demo makes it"
arch=$(dpkg --print-architecture)

field() {
    dpkg-deb -f "$deb" "$1"
}
expect_field() {
    [ "$(field "$1")" = "$2" ] || fail "$1 is \"$(field "$1")\", not \"$2\""
}
expect_field Package flood
expect_field Version "$version"
expect_field Architecture "$arch"
for name in Maintainer Section Priority Installed-Size; do
    [ -n "$(field "$name")" ] || fail "no $name field"
done

# The files: the install list under /usr, the program executable, everything root's.
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ {print $6}' <<< "$listing" | sed 's|^\./usr/||' | LC_ALL=C sort)
diff -u --label expected <(expected_files "$expected") --label packaged <(echo "$files") >&2 ||
    fail "the package's files differ from the list: - missing, + not expected"
not_root=$(awk '$2 != "root/root"' <<< "$listing")
[ -z "$not_root" ] || fail "files not owned by root: $not_root"
wrong=$(awk '$1 !~ /^d/ {want = $6 == "./usr/bin/flood" ? "-rwxr-xr-x" : "-rw-r--r--"} $1 !~ /^d/ && $1 != want' <<< "$listing")
[ -z "$wrong" ] || fail "wrong modes (bin/flood rwxr-xr-x, the rest rw-r--r--): $wrong"

# A summary line and a long description, none of whose lines is too long to show.
description=$(field Description)
summary=$(head -n 1 <<< "$description")
[ -n "$summary" ] || fail "the description has no summary line"
[ "$(wc -l <<< "$description")" -ge 2 ] || fail "the description has no long part: $description"
too_long=$(awk 'length > 80' <<< "$description")
[ -z "$too_long" ] || fail "description lines over 80 columns: $too_long"

# The dependencies: computed, so the C library is among them, and one of them is the
# package that provides the binary's SDL 1.2 runtime, by name or through Provides.
depends=$(field Depends)
mapfile -t needed < <(tr ',|' '\n\n' <<< "$depends" | awk 'NF {print $1}')
printf '%s\n' "${needed[@]}" | grep -qx libc6 || fail "Depends names no libc6: $depends"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
# The library that the loader takes once the package is installed: the system's, whatever
# LD_LIBRARY_PATH the caller has (scripts/test-classic-sdl.sh sets one).
sdl=$(env -u LD_LIBRARY_PATH ldd "$unpacked/usr/bin/flood" | awk '$1 ~ /^libSDL-1\.2\.so/ {print $3}')
[ -n "$sdl" ] || fail "the packaged binary links no libSDL-1.2"
providers=()
for path in "$sdl" "/usr$sdl" "$(realpath "$sdl")"; do
    while IFS= read -r owner; do
        providers+=("$owner")
        mapfile -t -O "${#providers[@]}" providers < <(dpkg-query -W -f='${Provides}\n' "$owner" |
                                                      tr ',' '\n' | awk 'NF {print $1}')
    done < <(dpkg -S "$path" 2>/dev/null | sed 's/: .*//' | tr ',' '\n' | sed 's/^ *//; s/:.*//')
done
[ ${#providers[@]} -gt 0 ] || fail "no installed package provides $sdl"
found=
for name in "${needed[@]}"; do
    printf '%s\n' "${providers[@]}" | grep -qx "$name" && found=$name
done
[ -n "$found" ] || fail "Depends ($depends) names none of the packages for $sdl: ${providers[*]}"

echo "$(basename "$deb"): Depends $depends; $(echo "$files" | wc -l) files"
