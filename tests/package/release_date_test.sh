#!/usr/bin/env bash
# cmake/changelog.cmake reads the top entry of a changelog as GNU date reads its trailer
# line: the date as written (YYYY-MM-DD, in the entry's own time zone) and the moment in
# seconds since 1970, across leap days, century years, and time zones on either side of
# UTC that move the day; and it stops the configure on a trailer without a full date,
# and on a top entry for another version.
# Usage: release_date_test.sh CMAKE SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
cmake=$1 source=$2
need date
work=$(scratch_dir)
cat > "$work/CMakeLists.txt" <<EOF2
cmake_minimum_required(VERSION 3.25)
project(flood VERSION 1.0 LANGUAGES NONE)
include("$source/cmake/changelog.cmake")
flood_release_date(\${CMAKE_CURRENT_SOURCE_DIR}/changelog date epoch)
message(STATUS "release: \${date} \${epoch}")
EOF2
# read_entry VERSION TRAILER_DATE: configures a project whose changelog has that top
# entry; prints what it read, or fails with configure's output.
read_entry() {
    printf 'flood (%s) unstable; urgency=medium\n\n  * A change.\n\n -- A Maintainer <a@example.org>  %s\n' \
        "$1" "$2" > "$work/changelog"
    rm -rf "$work/build"
    "$cmake" -S "$work" -B "$work/build" > "$work/log" 2>&1 || return 1
    sed -n 's/^-- release: //p' "$work/log"
}
dates=("Wed, 30 Dec 2026 11:00:00 +0000" "Thu, 29 Feb 2024 23:59:59 -0130" "Mon, 1 Mar 2100 00:00:00 +1400"
       "Sat, 01 Jan 2000 00:30:07 +0200" "Thu, 01 Jan 1970 00:00:00 +0000" "Tue, 31 Dec 1985 23:00:00 -1200")
for written in "${dates[@]}"; do
    said=$(read_entry 1.0 "$written") || fail "the configure stops on \"$written\": $(cat "$work/log")"
    day=$(awk '{printf "%04d-%02d-%02d", $4, index("JanFebMarAprMayJunJulAugSepOctNovDec", $3) / 3 + 1, $2}' <<< "$written")
    want="$day $(date -u -d "$written" +%s)"
    [ "$said" = "$want" ] || fail "\"$written\" reads as \"$said\", not \"$want\""
done
for entry in "1.0|Sat, 01 Jan 2000 05:06:07|has no date" "1.0|1 Jan 2000 05:06:07 +0000|has no date" \
             "0.9|Sat, 01 Jan 2000 05:06:07 +0000|is for 0.9"; do
    IFS='|' read -r version written expected <<< "$entry"
    ! read_entry "$version" "$written" > /dev/null || fail "the configure takes flood ($version) of \"$written\""
    grep -qF "$expected" "$work/log" || fail "flood ($version) of \"$written\" stops otherwise: $(cat "$work/log")"
done
echo "the changelog's date reads as GNU date reads it, for ${#dates[@]} dates; a wrong entry stops the configure"
