#!/usr/bin/env bash
# The ARM builds' test emulator (CMAKE_CROSSCOMPILING_EMULATOR): runs an ARM program under
# qemu-user so that it can start itself afresh, as GoogleTest's death tests do, by
# running its argv[0]. Without binfmt the kernel cannot run an ARM program, so qemu gives
# the program this script as its argv[0], and the script starts it under qemu again.
#
#   qemu-run.sh --start QEMU PROGRAM [ARGUMENT...]   the first start
#   qemu-run.sh [ARGUMENT...]                        the program starting itself again
set -euo pipefail
if [ "${1:-}" = --start ]; then
    [ $# -ge 3 ] || { echo "qemu-run.sh: --start needs the emulator and the program" >&2; exit 2; }
    export FLOOD_QEMU_RUN=$2 FLOOD_QEMU_PROGRAM=$3
    shift 3
fi
[ -n "${FLOOD_QEMU_RUN:-}" ] && [ -n "${FLOOD_QEMU_PROGRAM:-}" ] ||
    { echo "qemu-run.sh: started again without the emulator and program of its first start" >&2; exit 2; }
exec "$FLOOD_QEMU_RUN" -0 "$0" "$FLOOD_QEMU_PROGRAM" "$@"
