#!/usr/bin/env bash
# Builds the demo for the browser with Debian's emscripten (the web preset) and gathers
# the page's files in build/web-page/: index.html, flood.js and flood.wasm, the page to serve, and
# flood.html, the same page with the program inside, which opens straight from disk.
#
#   bash scripts/web.sh [PORT]       then serves that folder from 127.0.0.1 until
#                                    interrupted; by default on a free port, printed
#   bash scripts/web.sh --build-only only builds, and prints the folder last
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/install_packages.sh
install_packages_for web
build=build/web
page=build/web-page
cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)" >&2
rm -rf "$page"
mkdir -p "$page"
cp "$build"/index.html "$build"/flood.js "$build"/flood.wasm "$build"/flood.html "$page"/
if [ "${1:-}" = --build-only ]; then
    realpath "$page"
    exit 0
fi
echo "$PWD/$page/flood.html opens from disk as it is, with no server."
echo "Open the address below in a browser; Ctrl-C stops the server."
exec python3 -u -m http.server "${1:-0}" --bind 127.0.0.1 --directory "$page"
