#!/usr/bin/env bash
# The program of the Debian package DEB, which the build in BUILD_DIR made for the Debian
# architecture ARCH, has every protection that this host's hardening-check checks for
# and that the build's hardening flags ask for (a position-independent executable
# always, the rest by its flag), and the build leaves out none of the hardening that
# dpkg-buildflags gives ARCH for hardening=+all: what a newer Debian adds is then
# expected, and what it checks on other processors only (branch protection, on arm64)
# is not. Fortified calls need the optimiser, so a build type that does not optimise has
# none. The package's program is stripped: BUILD_DIR's flood, the program it was stripped
# from, must hold the same code, and its symbols name the functions looked into.
# Usage: hardening_test.sh DEB BUILD_DIR ARCH
# BUILD_DIR/hardening-flags.txt, which every hardened build writes (cmake/hardening.cmake),
# holds the build's hardening flags on its first line, whether its build type optimises
# (optimised or unoptimised) on its second, and its C++ compiler on its third.
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
deb=$1 build=$2 arch=$3
need hardening-check readelf objdump nm
flags_file=$build/hardening-flags.txt
[ -f "$flags_file" ] || fail "the build in $build wrote no hardening-flags.txt"
{ read -r flags && read -r optimiser && read -r cxx; } < "$flags_file" || fail "$flags_file holds not three lines"
case $optimiser in
    optimised | unoptimised) ;;
    *) fail "the second line of $flags_file is optimised or unoptimised, not $optimiser" ;;
esac
# dpkg-buildflags gives the flags of DEB_HOST_ARCH.
export DEB_HOST_ARCH=$arch
unpacked=$(unpack_deb "$deb")
binary=$unpacked/usr/bin/flood
symbols=$build/flood
[ -f "$binary" ] || fail "$deb holds no /usr/bin/flood"
[ -f "$symbols" ] || fail "no $symbols, the unstripped program of $deb"
# The same code at the same addresses: stripping keeps .text as it is, so any difference
# is another build (or one rebuilt since it was packaged).
cmp -s <(readelf -W -x .text "$binary") <(readelf -W -x .text "$symbols") ||
    fail "$binary is not $symbols stripped: their code differs"

# Each protection that hardening-check names, and the flag that gives it (empty: the
# build always asks for it, as CMake's position-independent code).
declare -A given_by=(
    ["Position Independent Executable"]=''
    ["Stack protected"]='-fstack-protector(-strong|-all)?'
    ["Fortify Source functions"]='-D_FORTIFY_SOURCE=[1-9]'
    ["Read-only relocations"]='-Wl,(.*,)?-z,relro(,.*)?'
    ["Immediate binding"]='-Wl,(.*,)?-z,now(,.*)?'
    ["Stack clash protection"]='-fstack-clash-protection'
    ["Control flow integrity"]='-fcf-protection(=full)?'
    ["Branch Protection"]='-mbranch-protection=(standard|pac-ret|bti)[+a-z-]*'
)
# asks WORDS PATTERN: one of WORDS is a flag that PATTERN matches whole.
asks() {
    tr ' ' '\n' <<< "$1" | grep -qxE -- "$2"
}

# The linker marks a program for Intel's control-flow protection only when every object
# in it is marked, the C library's start-up files too; Debian 13's are not, so no program
# linked there is marked (Debian's own neither). Where they are not, the program's own
# code must be instrumented instead: main and every global C++ function (each of which
# may be called through a pointer) begin with endbr64. The symbols name them, and as the
# code is the same, the disassembly of the unstripped program shows the binary's.
cet_marked() {
    readelf -n "$1" 2>/dev/null | grep -q 'x86 feature: IBT, SHSTK'
}
uninstrumented() {
    awk 'NR == FNR { entry["<" $0 ">:"] = 1; next }
         /^[0-9a-f]+ </ && ($2 in entry) { name = $2; getline; n++; if ($2 != "endbr64") print name }
         END { if (!n) print "(no function of the program found)" }' \
        <(nm --defined-only "$symbols" | awk '$2 == "T" && ($3 == "main" || $3 ~ /^_Z[^.]*$/) {print $3}') \
        <(objdump -d --no-show-raw-insn "$symbols")
}

host=
if command -v dpkg-buildflags >/dev/null; then
    for name in CXXFLAGS CPPFLAGS LDFLAGS; do
        host+=" $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$name")" ||
            fail "dpkg-buildflags --get $name fails"
    done
fi

# hardening-check's own status is not used: it fails on protections that this build does
# not ask for, such as the other processors'.
said=$(hardening-check "$binary" 2>&1) || true
echo "$said"
checked=$(sed -n 's/^ \([A-Za-z][^:]*\): .*/\1/p' <<< "$said")
[ -n "$checked" ] || fail "hardening-check reports no protection: $said"
missing=() found=()
while IFS= read -r protection; do
    [ -n "${given_by[$protection]+known}" ] ||
        fail "hardening-check checks \"$protection\", which this test does not know the flag of"
    flag=${given_by[$protection]}
    [ "$protection" != "Fortify Source functions" ] || [ "$optimiser" = optimised ] || continue
    if [ -n "$flag" ] && ! asks "$flags" "$flag"; then
        ! asks "$host" "$flag" ||
            fail "the host's dpkg-buildflags gives $flag for \"$protection\", but the build has not: $flags"
        continue
    fi
    result=$(sed -n "s/^ $protection: //p" <<< "$said")
    case $protection:$result in
        *:yes*) found+=("$protection") ;;
        # Stack clash probes are only in functions with a frame larger than a page, so in
        # a program without one hardening-check cannot tell, and says so.
        "Stack clash protection:unknown"*) found+=("$protection (that hardening-check cannot tell)") ;;
        "Control flow integrity:"*)
            startup=$("$cxx" -print-file-name=Scrt1.o)
            if cet_marked "$startup"; then
                missing+=("$protection: $result")
            elif [ -n "$(uninstrumented)" ]; then
                missing+=("$protection: not marked, as $startup is not, and these begin without endbr64: $(uninstrumented | tr '\n' ' ')")
            else
                found+=("$protection (the program's functions begin with endbr64; $startup is not marked)")
            fi
            ;;
        *) missing+=("$protection: $result") ;;
    esac
done <<< "$checked"
[ ${#missing[@]} -eq 0 ] || fail "hardening-check finds missing what the flags ask for: $(printf '%s; ' "${missing[@]}")"
echo "the flags ($flags) ask for, and the program has: $(printf '%s; ' "${found[@]}")"
