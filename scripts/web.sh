#!/usr/bin/env bash
# Builds the demo for the browser into build/web/ (index.html, flood.js, flood.wasm) with
# Debian's emscripten, then serves that folder from 127.0.0.1 until interrupted. The port
# may be given as the argument; by default a free one is picked, and printed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_packages "${WEB_PACKAGES[@]}"
NODE_PATH=$(web_node_path)
export NODE_PATH
emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/web -j"$(nproc)"
echo "Open the address below in a browser; Ctrl-C stops the server."
exec python3 -u -m http.server "${1:-0}" --bind 127.0.0.1 --directory build/web
