# Sourced by the tests that configure the project afresh and read what configure said.
# The caller sets `cmake` and `source` first, and may set `configure_path`, a folder put
# before PATH, and `fakes`, cache entries given to every configure. Every optional suite
# is off (FLOOD_SUITES=OFF) but those that the caller turns on, so that only the suite
# under test is looked into. No platform preset is configured or built from here: the
# presets are built by a fake cmake ($work/presets-cmake) in a folder of the test's, which
# fails with a CMake Error unless a test gives its own after these.
#
#   configure NAME ARGUMENT...   the status of a fresh configure in $work/NAME, its
#                                output in $work/NAME.log
#   said NAME                    that output on one line, runs of blanks as one (CMake
#                                breaks long lines where the folder's name makes it)
#   expect_in NAME TEXT          configure said TEXT (its runs of blanks as one)
#   expect_not_in NAME TEXT      configure did not say TEXT
# It takes fail and scratch_dir from the test scripts' library, which the caller sources.
work=$(scratch_dir)
configure_path=${configure_path:-}
[ -n "${fakes+set}" ] || fakes=()
mkdir -p "$work/presets"
cat > "$work/presets-cmake" <<'FAKE'
#!/usr/bin/env bash
printf 'CMake Error at fake-preset.cmake:1 (message):\n  no preset builds in a test of configure\n\n' >&2
exit 1
FAKE
chmod +x "$work/presets-cmake"
presets=(-DFLOOD_PRESETS_CMAKE="$work/presets-cmake" -DFLOOD_PRESETS_FOLDER="$work/presets")

configure() {
    local name=$1
    shift
    PATH="${configure_path:+$configure_path:}$PATH" "$cmake" -S "$source" -B "$work/$name" -DFLOOD_SUITES=OFF \
        -DFLOOD_BENCHMARKS=OFF "${presets[@]}" "${fakes[@]}" "$@" > "$work/$name.log" 2>&1
}
said() {
    tr '\n' ' ' < "$work/$1.log" | tr -s ' '
}
expect_in() {
    local text
    text=$(tr -s ' ' <<< "$2")
    said "$1" | grep -qF -- "$text" || fail "$1: configure did not say \"$text\"; it said:
$(cat "$work/$1.log")"
}
expect_not_in() {
    ! said "$1" | grep -qF -- "$2" || fail "$1: configure said \"$2\"; it said:
$(cat "$work/$1.log")"
}
