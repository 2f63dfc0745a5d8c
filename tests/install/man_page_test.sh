#!/usr/bin/env bash
# The installed manual page renders without a warning, under groff's full warnings and
# man's, and documents what the program says and shows: every message that the driver
# can print, the overlay's three line labels, and the project's version.
# Usage: man_page_test.sh CMAKE BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
. "$(dirname "$0")/common.sh"
cmake=$1 build=$2 source=$3 version=$4
install_tree "$cmake" "$build"
page=$prefix/share/man/man6/flood.6.gz
[ -f "$page" ] || fail "no compressed manual page in share/man/man6"

command -v groff >/dev/null || fail "groff is missing (package groff-base)"
said=$(gzip -dc "$page" | groff -man -ww -z 2>&1)
[ -z "$said" ] || fail "groff -man -ww warns: $said"
command -v man >/dev/null || fail "man is missing (package man-db)"
said=$(man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$said" ] || fail "man --warnings warns: $said"

# Plain text on lines long enough that no message is broken or hyphenated.
text=$(gzip -dc "$page" | groff -man -Tascii -rLL=250n -rHY=0 -P-cbou 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" DIAGNOSTICS ENVIRONMENT; do
    grep -qx "$section" <<< "$text" || fail "no $section section"
done
grep -q "flood $version" <<< "$text" || fail "the page does not name flood $version"

# The messages as the driver forms them: its one format, with each reason it reports.
format=$(sed -n 's/.*fprintf(stderr, "\(flood: [^"]*\)".*/\1/p' "$source/src/app/driver.cpp")
[ -n "$format" ] || fail "found no message format in src/app/driver.cpp"
mapfile -t failures < <(grep -o 'Report("[^"]*")' "$source/src/app/driver.cpp" | sed 's/Report("\(.*\)")/\1/' | sort -u)
[ ${#failures[@]} -gt 0 ] || fail "found no reported failures in src/app/driver.cpp"
for failed in "${failures[@]}"; do
    message=${format/\%s/$failed}
    message=${message%%\%s*}
    grep -qF "${message% }" <<< "$text" || fail "the page does not give the message \"$message<reason>\""
done

# The overlay's labels as the program formats them, the blanks in them included.
labels=$(sed -n 's/.*StatisticsFormat = "\(.*\)";/\1/p' "$source/src/app/overlay.cpp" | sed 's/\\n/\n/g' | sed 's/:.*/:/')
[ "$(wc -l <<< "$labels")" -eq 3 ] || fail "found no three-line format in src/app/overlay.cpp"
while IFS= read -r label; do
    grep -qF "$label" <<< "$text" || fail "the page does not show the overlay line \"$label\""
done <<< "$labels"
echo "the manual page renders without warnings and gives all ${#failures[@]} messages and 3 overlay lines"
