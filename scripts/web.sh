#!/usr/bin/env bash
# Builds the demo for the browser with Debian's emscripten: the web preset's workflow,
# which makes the page's zip (index.html, flood.js and flood.wasm, the page to serve) and
# beside it the page in one file, with the program inside, which opens straight from disk.
#
#   bash scripts/web.sh [PORT]       then serves the zip's page from 127.0.0.1 until
#                                    interrupted; by default on a free port, printed
#   bash scripts/web.sh --build-only only builds, and prints the two files' paths
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/install_packages.sh
. scripts/lib/presets.sh
install_packages_for web >&2
made=$(workflow_files web)
if [ "${1:-}" = --build-only ]; then
    printf '%s\n' "$made"
    exit 0
fi
zip=$(grep '\.zip$' <<< "$made")
page_file=$(grep '\.html$' <<< "$made")
# The page is served as it ships: from its zip, unpacked into a folder of its own.
served=$(mktemp -d)
trap 'rm -rf "$served"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
python3 -m zipfile -e "$zip" "$served"
echo "$page_file opens from disk as it is, with no server."
echo "Open the address below in a browser; Ctrl-C stops the server."
python3 -u -m http.server "${1:-0}" --bind 127.0.0.1 --directory "$served"/*/
