#!/usr/bin/env bash
# scripts/classic-sdl.sh fetches the pinned SDL source only from the Debian mirror that
# the host's apt uses: where apt knows none, it says so in one line and fails; where it
# knows one, that is the mirror it fetches from. apt's answer is faked with a
# configuration of its own, whose only repositories are folders here, and the script runs
# with a fresh cache and without a network where this machine can take one away, so the
# test never reaches it.
#
# Usage: mirror_test.sh TREE
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
tree=$1
scratch=$(scratch_dir)
offline_prefix

# An apt of its own in FOLDER, whose sources are the lines that follow, its lists fetched.
# It reads them as the caller: its sandbox user may not reach the temporary folder, and
# cannot be switched to in a user namespace that only maps the caller to root.
fake_apt() {
    local folder=$1 log
    shift
    mkdir -p "$folder/lists/partial" "$folder/cache/archives/partial" "$folder/parts"
    printf '%s\n' "$@" > "$folder/parts/fake.list"
    cat > "$folder/apt.conf" <<CONF
Dir::Etc::sourcelist "/dev/null";
Dir::Etc::sourceparts "$folder/parts";
Dir::State::lists "$folder/lists";
Dir::State::status "/dev/null";
Dir::Cache "$folder/cache";
APT::Architectures { "amd64"; };
APT::Sandbox::User "root";
CONF
    log=$folder/update.log
    [ $# -eq 0 ] || APT_CONFIG=$folder/apt.conf "${offline[@]}" apt-get -q update > "$log" 2>&1 ||
        fail "apt-get update of the fake sources failed: $(tail -n 1 "$log")"
}

# A local repository in FOLDER whose Release file carries LABEL, with one package.
fake_repository() {
    local folder=$1 label=$2 index=main/binary-amd64/Packages
    mkdir -p "$folder/dists/bookworm/main/binary-amd64"
    printf 'Package: dummy\nVersion: 1\nArchitecture: all\nFilename: pool/dummy.deb\nSize: 1\nDescription: d\n' \
        > "$folder/dists/bookworm/$index"
    cat > "$folder/dists/bookworm/Release" <<RELEASE
Origin: $label
Label: $label
Suite: stable
Codename: bookworm
Date: $(LC_ALL=C date -u -R)
Architectures: amd64
Components: main
SHA256:
 $(sha256sum < "$folder/dists/bookworm/$index" | cut -d ' ' -f 1) $(stat -c %s "$folder/dists/bookworm/$index") $index
RELEASE
}

# Runs the script for this machine's target with apt's configuration in FOLDER and a
# fresh cache; sets status, out and err.
run_script() {
    local folder=$1
    rm -rf "$scratch/cache"
    status=0
    XDG_CACHE_HOME=$scratch/cache APT_CONFIG=$folder/apt.conf "${offline[@]}" \
        bash "$tree/scripts/classic-sdl.sh" host > "$scratch/out" 2> "$scratch/err" || status=$?
    out=$(cat "$scratch/out")
    err=$(cat "$scratch/err")
}

# ---- no Debian mirror: one line, and nothing fetched -------------------------------------
fake_repository "$scratch/other" "Elsewhere"
cases=("no repository at all|$scratch/none|"
       "only a repository that is not Debian's|$scratch/not-debian|deb [trusted=yes] file:$scratch/other bookworm main")
for case in "${cases[@]}"; do
    IFS='|' read -r what folder source <<< "$case"
    if [ -n "$source" ]; then fake_apt "$folder" "$source"; else fake_apt "$folder"; fi
    run_script "$folder"
    [ "$status" -eq 1 ] || fail "with $what apt knows no Debian mirror, yet the script ended with $status: $err"
    [ -z "$out" ] || fail "with $what the script printed '$out' on standard output"
    [ "$(wc -l <<< "$err")" -eq 1 ] || fail "with $what the script said more than one line: $err"
    [[ $err == "host-sdl: apt knows no Debian mirror"*"apt-get update" ]] ||
        fail "with $what the script's line does not say that apt knows no Debian mirror and what to do: $err"
    [ ! -e "$(XDG_CACHE_HOME=$scratch/cache bash "$tree/scripts/classic-sdl.sh" host --source)" ] ||
        fail "with $what the script left a source folder"
done

# ---- a Debian mirror: the one that apt knows is the one fetched from ---------------------
fake_repository "$scratch/mirror" "Debian"
fake_apt "$scratch/debian" "deb [trusted=yes] file:$scratch/mirror bookworm main"
run_script "$scratch/debian"
[ "$status" -ne 0 ] || fail "the fake mirror has no SDL source, yet the script succeeded: $err"
grep -q "^host-sdl: fetching libsdl1.2 .* from file:$scratch/mirror/\? bookworm" <<< "$err" ||
    fail "the script did not fetch from the Debian mirror that apt knows (file:$scratch/mirror): $err"
echo "mirror_test: no Debian mirror is said in one line; apt's Debian mirror is the one fetched from"
