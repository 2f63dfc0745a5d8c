#!/usr/bin/env bash
# CPack makes flood_<version>_<arch>.deb from an ARM build: for that architecture, with
# the native package's control fields and exactly the listed files under /usr, its
# dependencies computed against that architecture's libraries (the C library and the
# package of its SDL 1.2 runtime among them), and a program for that architecture that
# names neither the source nor the build folder.
# Usage: package_test.sh CPACK BUILD_DIR OUT_DIR ARCH EXPECTED_LIST VERSION SOURCE_DIR
# The package is left in OUT_DIR for the lintian test.
set -euo pipefail
. "$(dirname "$0")/../install/common.sh"
cpack=$1 build=$2 out=$3 arch=$4 expected=$5 version=$6 source=$7
for tool in dpkg-deb dpkg-architecture readelf; do
    command -v "$tool" >/dev/null || fail "$tool is missing (package dpkg-dev or binutils)"
done
case $arch in
    arm64) machine=AArch64 class=ELF64 ;;
    armhf) machine=ARM class=ELF32 ;;
    *) fail "no ELF machine known for the architecture $arch" ;;
esac
triplet=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null) || fail "dpkg-architecture does not know $arch"

rm -rf "$out"
made=$("$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$out" 2>&1) || fail "cpack failed: $made"
deb=$out/flood_${version}_${arch}.deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(cd "$out" && ls ./*.deb 2>/dev/null)"

field() {
    dpkg-deb -f "$deb" "$1"
}
for pair in Package=flood Version="$version" Architecture="$arch"; do
    [ "$(field "${pair%%=*}")" = "${pair#*=}" ] || fail "${pair%%=*} is \"$(field "${pair%%=*}")\", not \"${pair#*=}\""
done
for name in Maintainer Section Priority Installed-Size Description; do
    [ -n "$(field "$name")" ] || fail "no $name field"
done

listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ {print $6}' <<< "$listing" | sed 's|^\./usr/||' | LC_ALL=C sort)
diff -u --label expected <(expected_files "$expected") --label packaged <(echo "$files") >&2 ||
    fail "the package's files differ from the list: - missing, + not expected"
not_root=$(awk '$2 != "root/root"' <<< "$listing")
[ -z "$not_root" ] || fail "files not owned by root: $not_root"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
program=$unpacked/usr/bin/flood
header=$(readelf -h "$program") || fail "usr/bin/flood is no ELF file"
grep -qE "^ *Class: +$class$" <<< "$header" || fail "usr/bin/flood is not $class: $header"
grep -qE "^ *Machine: +$machine$" <<< "$header" || fail "usr/bin/flood is not for $machine: $header"
if [ "$arch" = armhf ]; then
    grep -qE '^ *Flags: .*hard-float ABI' <<< "$header" || fail "usr/bin/flood is not for the hard-float ABI: $header"
fi
for folder in "$source" "$build"; do
    ! grep -qaF "$(realpath "$folder")" "$program" || fail "usr/bin/flood holds the path of $folder"
done

# The dependencies: computed, so the C library is among them, and one of them is the
# package that holds the architecture's SDL 1.2 runtime, by name or through Provides.
depends=$(field Depends)
mapfile -t needed < <(tr ',|' '\n\n' <<< "$depends" | awk 'NF {print $1}')
printf '%s\n' "${needed[@]}" | grep -qx libc6 || fail "Depends names no libc6: $depends"
sdl=/usr/lib/$triplet/libSDL-1.2.so.0
providers=()
while IFS= read -r owner; do
    providers+=("${owner%%:*}")
    mapfile -t -O "${#providers[@]}" providers < <(dpkg-query -W -f='${Provides}\n' "$owner" |
                                                  tr ',' '\n' | awk 'NF {print $1}')
done < <(dpkg -S "$(realpath "$sdl")" "$sdl" 2>/dev/null | sed 's/: .*//' | tr ',' '\n' | sed 's/^ *//' | sort -u)
[ ${#providers[@]} -gt 0 ] || fail "no installed package holds $sdl"
found=
for name in "${needed[@]}"; do
    printf '%s\n' "${providers[@]}" | grep -qx "$name" && found=$name
done
[ -n "$found" ] || fail "Depends ($depends) names none of the packages for $sdl: ${providers[*]}"

echo "$(basename "$deb"): $machine, Depends $depends; $(echo "$files" | wc -l) files"
