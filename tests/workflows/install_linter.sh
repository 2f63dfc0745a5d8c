#!/usr/bin/env bash
# Installs the workflow linter, at the version and with the checksum that
# package-lock.json pins, into DIR/node_modules: npm ci checks every download against it.
# Usage: install_linter.sh SOURCE_DIR DIR
set -euo pipefail
here=$1 dir=$2
command -v npm >/dev/null || { echo "npm is missing (packages nodejs and npm)" >&2; exit 1; }
rm -rf "$dir"
mkdir -p "$dir"
cp "$here/package.json" "$here/package-lock.json" "$dir/"
cd "$dir"
npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
