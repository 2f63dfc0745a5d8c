#!/usr/bin/env bash
# A Debian package that ships, flood_<version>_<arch>.deb as the build in BUILD_DIR made
# it (the demo preset's for amd64, each ARM preset's for its architecture): for that
# architecture, with the right control fields (a summary and a long description that
# fit 80 columns, the installed size that dpkg computes from its files), exactly the
# listed files under /usr, owned by root with the modes Debian gives, its dependencies
# computed against that architecture's libraries (the C library and the package of the
# SDL 1.2 runtime that the program links among them), and a program built as that
# architecture's C library is (the same ELF class, processor and ABI flags, so the
# hard-float ABI on armhf) that names neither the source nor the build folder.
# Usage: package_test.sh DEB BUILD_DIR ARCH EXPECTED_LIST VERSION SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
deb=$1 build=$2 arch=$3 expected=$4 version=$5 source=$6
need dpkg-deb dpkg-query dpkg-architecture readelf
triplet=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null) || fail "dpkg-architecture does not know $arch"
[ "$(basename "$deb")" = "flood_${version}_${arch}.deb" ] || fail "the package is $(basename "$deb"), not flood_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $deb: its build's preset makes it (cmake --workflow --preset demo, or the ARM one's)"

field() {
    dpkg-deb -f "$deb" "$1"
}
for pair in Package=flood Version="$version" Architecture="$arch"; do
    [ "$(field "${pair%%=*}")" = "${pair#*=}" ] || fail "${pair%%=*} is \"$(field "${pair%%=*}")\", not \"${pair#*=}\""
done
for name in Maintainer Section Priority Installed-Size Description; do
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

unpacked=$(unpack_deb "$deb")
# The installed size, as dpkg-gencontrol computes it from the files (deb-substvars(5)):
# the same whatever filesystem the package was built on.
computed=$(dpkg_installed_size "$unpacked") || fail "dpkg-gencontrol could not read the package's files"
[ "$(field Installed-Size)" = "$computed" ] ||
    fail "Installed-Size is $(field Installed-Size), not $computed as dpkg-gencontrol computes it from the files"

# The program, built as the architecture's C library is, naming no folder of the build.
program=$unpacked/usr/bin/flood
# elf_kind FILE: what FILE's ELF header says runs it (class, processor, ABI flags), on one line.
elf_kind() {
    local header
    header=$(readelf -h "$1") || return 1
    grep -E '^ *(Class|Machine|Flags):' <<< "$header" | sed 's/^ *//; s/  */ /g' | paste -sd ';' | sed 's/;/; /g'
}
libc=/usr/lib/$triplet/libc.so.6
[ -f "$libc" ] || fail "no $libc to compare the program with (package libc6:$arch)"
kind=$(elf_kind "$program") || fail "usr/bin/flood is no ELF file"
[ "$kind" = "$(elf_kind "$libc")" ] ||
    fail "usr/bin/flood is not built as $libc is: $kind, not $(elf_kind "$libc")"
machine=$(tr ';' '\n' <<< "$kind" | sed -n 's/^ *Machine: //p')
for folder in "$source" "$build"; do
    ! grep -qaF "$(realpath "$folder")" "$program" || fail "usr/bin/flood holds the path of $folder"
done

# The dependencies: computed, so the C library is among them, and one of them is the
# package that holds the SDL 1.2 runtime that the program links, by name or through
# Provides. The loader takes it from the architecture's folder once the package is
# installed, whatever LD_LIBRARY_PATH the caller has (scripts/test-classic-sdl.sh sets one).
depends=$(field Depends)
mapfile -t needed < <(tr ',|' '\n\n' <<< "$depends" | awk 'NF {print $1}')
printf '%s\n' "${needed[@]}" | grep -qx libc6 || fail "Depends names no libc6: $depends"
soname=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(libSDL-1\.2\.so[^]]*\)\]$/\1/p')
[ -n "$soname" ] || fail "the packaged program links no libSDL-1.2"
sdl=/usr/lib/$triplet/$soname
[ -e "$sdl" ] || fail "no $sdl is installed, the SDL 1.2 runtime that the program links"
providers=()
while IFS= read -r owner; do
    providers+=("${owner%%:*}")
    mapfile -t -O "${#providers[@]}" providers < <(dpkg-query -W -f='${Provides}\n' "$owner" |
                                                  tr ',' '\n' | awk 'NF {print $1}')
done < <(dpkg -S "$sdl" "${sdl#/usr}" "$(realpath "$sdl")" 2>/dev/null | sed 's/: .*//' | tr ',' '\n' |
         sed 's/^ *//' | sort -u)
[ ${#providers[@]} -gt 0 ] || fail "no installed package holds $sdl"
found=
for name in "${needed[@]}"; do
    printf '%s\n' "${providers[@]}" | grep -qx "$name" && found=$name
done
[ -n "$found" ] || fail "Depends ($depends) names none of the packages for $sdl: ${providers[*]}"

echo "$(basename "$deb"): $machine, Depends $depends; $(echo "$files" | wc -l) files"
