#!/usr/bin/env bash
# Cross-builds the classic SDL 1.2 for 64-bit Windows with Debian's MinGW-w64, from the
# pinned source that scripts/classic-sdl.sh fetches and caches (see there), which builds
# the same source for this machine too.
#
#   windows-sdl.sh            fetches and builds what is missing, prints the prefix last
#   windows-sdl.sh --prefix   prints where the prefix lies, and does nothing else
#   windows-sdl.sh --source   prints where the fetched source lies, and does nothing else
#
# Run by scripts/windows.sh, scripts/test.sh and scripts/bench.sh.
set -euo pipefail
exec bash "$(dirname "$0")/classic-sdl.sh" windows "$@"
