#!/usr/bin/env bash
# The installed manual page renders without a warning, under groff's full warnings and
# man's, and documents what the program says and shows: every message that the driver
# can print and every line of the overlay, as FACTS (man_page_facts) has the program form
# them, and the project's version.
# Usage: man_page_test.sh CMAKE BUILD_DIR FACTS VERSION
set -euo pipefail
. "$(dirname "$0")/../lib/test-lib.sh"
cmake=$1 build=$2 facts=$3 version=$4
# A locale that every system has, so that the caller's cannot make man warn or the
# rendering differ.
export LC_ALL=C.UTF-8
prefix=$(install_tree "$cmake" "$build")
page=$prefix/share/man/man6/flood.6.gz
[ -f "$page" ] || fail "no compressed manual page in share/man/man6"

need groff
said=$(gzip -dc "$page" | groff -man -ww -z 2>&1)
[ -z "$said" ] || fail "groff -man -ww warns: $said"
need man
said=$(man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$said" ] || fail "man --warnings warns: $said"

# Plain text on lines long enough that no message is broken or hyphenated.
text=$(gzip -dc "$page" | groff -man -Tascii -rLL=250n -rHY=0 -P-cbou 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" DIAGNOSTICS ENVIRONMENT; do
    grep -qx "$section" <<< "$text" || fail "no $section section"
done
grep -q "flood $version" <<< "$text" || fail "the page does not name flood $version"

# What the program says and shows, each in the page with the page's own placeholders:
# "reason" for SDL's reason, and a, b, n and t for the overlay's four numbers.
facts_said=$("$facts") || fail "$facts could not form what the program says and shows"
messages=0 overlay_lines=0
while IFS= read -r fact; do
    kind=${fact%% *} line=${fact#* }
    line=${line%"${line##*[! ]}"}
    case $kind in
        message)
            line=${line//\{reason\}/reason}
            grep -qF "$line" <<< "$text" || fail "the page does not give the message \"$line\""
            messages=$((messages + 1)) ;;
        overlay)
            line=${line//\{queued\}/a} line=${line//\{largest\}/b}
            line=${line//\{filled\}/n} line=${line//\{ms\}/t}
            grep -qF "$line" <<< "$text" || fail "the page does not show the overlay line \"$line\""
            overlay_lines=$((overlay_lines + 1)) ;;
        *) fail "$facts printed an unknown fact: $fact" ;;
    esac
done <<< "$facts_said"
[ "$messages" -gt 0 ] && [ "$overlay_lines" -gt 0 ] || fail "$facts gave no message or no overlay line"
echo "the manual page renders without warnings and gives all $messages messages and $overlay_lines overlay lines"
