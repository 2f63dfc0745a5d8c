#!/usr/bin/env bash
# Makes the README's pictures and the desktop icons from one real run of the demo on a
# private Xvfb, its calendar time fixed so that every run floods the same grid:
#
#   docs/flood.gif                 the first frame, every EVERY-th after it and the final
#                                  frame, full size, looping
#   docs/early.png                 frame EARLY, the front well on its way
#   docs/final.png                 the final frame
#   data/icons/NxN/flood.png       a square of frame ICON around the start cell, at the
#                                  usual hicolor sizes
#   data/icons/flood.ico           the Windows program's icon, from the same squares
#
# Nothing is drawn here: the preloaded tests/time/frame_hold.cpp holds the demo after each
# chosen frame until its window has been grabbed, so every picture is a frame the demo
# showed, and the script knows which one.
#
#   bash scripts/screenshot.sh --until N   grabs the held frames up to frame N, then stops
#                                          and makes no pictures: a quick check of the hold
#
# Whatever way the script ends (done, failed, Ctrl-C, SIGTERM, SIGHUP), the demo and the
# Xvfb it started end with it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/install_packages.sh
. scripts/lib/presets.sh

fail() {
    echo "screenshot: $*" >&2
    exit 1
}
work=
shot=
# Ends the run on its X server, which takes down the demo before the server: a demo
# whose server has gone hangs in its own exit (Xlib's fatal I/O error exits, and SDL's
# exit handler then waits on the dead connection for good). A second signal must not
# cut this short.
cleanup() {
    trap '' HUP INT TERM
    if [ -n "$shot" ]; then
        kill -TERM "$shot" 2>/dev/null || true
        wait "$shot" 2>/dev/null || true
    fi
    [ -z "$work" ] || rm -rf "$work"
}
trap cleanup EXIT
# A signal ends the script through its exit trap, with the shell's usual status, once the
# command in the foreground (an install, the build) has ended; the run on the X server
# is waited for in the background, which a signal cuts short.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

until_frame=
case "$#:${1-}" in
    0:) ;;
    2:--until) until_frame=$2 ;;
    *) fail "usage: bash scripts/screenshot.sh [--until FRAME]" ;;
esac
[[ -z $until_frame || $until_frame =~ ^[1-9][0-9]*$ ]] || fail "--until takes a frame number, not '$until_frame'"
if [ -n "$until_frame" ]; then
    install_packages_for shot-grab
else
    install_packages_for shot
fi

# The seed puts the start near the middle of the grid's large free region: 308,643 cells
# filled in 755 generations, so 756 frames.
SEED=20261271
EVERY=8         # about the demo's own speed at 4 hundredths of a second a frame
DELAY=4         # hundredths of a second per frame of the animation
FINAL_DELAY=300
EARLY=241
ICON=73
ICON_CROP=128
ICON_SIZES=(16 22 24 32 48 64 128 256)
WINDOWS_ICON_SIZES=(16 24 32 48 256)
WIDTH=800
HEIGHT=600

# The demo, the hold with the time() shim of the end-to-end tests in one preloadable
# object (tests/time/), and the private X server of the tests (tests/process/).
build=$(preset_build pictures)

# Grabs the window into $1 until two grabs in a row agree: the demo is held, so only a
# picture the server has not finished drawing can differ.
grab() {
    local previous= current= _
    for _ in $(seq 50); do
        xwd -id "$window" -silent > "$1"
        current=$(md5sum < "$1")
        [ "$current" = "$previous" ] && return 0
        previous=$current
    done
    fail "the window never held still"
}

# On the private X server: runs the held demo and grabs its frames into $work, their
# numbers in $work/frames. with-private-xserver ends the demo and the server however
# this ends, the demo still held after --until among them.
hold_and_grab() {
    local window= kind frame frames=()
    mkfifo "$work/announce" "$work/reply"
    exec 4<> "$work/announce" 5<> "$work/reply"
    # The loader splits LD_PRELOAD at blanks, and a clone's path may hold some: the hold
    # goes in by its name, found in LD_LIBRARY_PATH, which is split only at colons.
    LD_LIBRARY_PATH=$build${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} LD_PRELOAD=frame_hold.so \
        FLOOD_TEST_TIME=$SEED FLOOD_HOLD_EVERY=$EVERY \
        FLOOD_HOLD_ANNOUNCE=$work/announce FLOOD_HOLD_REPLY=$work/reply "$build/flood" &
    while :; do
        read -r -t 60 kind frame <&4 || fail "the demo stopped announcing its frames"
        if [ -z "$window" ]; then
            window=$(xwininfo -root -tree | awk -v size=" ${WIDTH}x${HEIGHT}+" 'index($0, size) {print $1; exit}')
            [ -n "$window" ] || fail "no $WIDTH x $HEIGHT window appeared"
        fi
        grab "$work/$frame.xwd"
        frames+=("$frame")
        echo "${frames[*]}" > "$work/frames"
        if [ -n "$until_frame" ] && { [ "$frame" -ge "$until_frame" ] || [ "$kind" = final ]; }; then
            echo "held and grabbed frames ${frames[*]}"
            exit 0
        fi
        echo >&5
        [ "$kind" = final ] && break
    done
    exit 0
}

work=$(mktemp -d)
export build work until_frame SEED EVERY WIDTH HEIGHT
export -f fail grab hold_and_grab
"$build/with-private-xserver" bash -c "set -euo pipefail; hold_and_grab" &
shot=$!
status=0
wait "$shot" || status=$?
shot=
[ "$status" -eq 0 ] || exit "$status"
[ -z "$until_frame" ] || exit 0
read -r -a frames < "$work/frames"
final=${frames[-1]}
echo "grabbed ${#frames[@]} frames of $final"
[ -f "$work/$EARLY.xwd" ] && [ -f "$work/$ICON.xwd" ] ||
    fail "frames $EARLY and $ICON must be held: 1 + a multiple of $EVERY, before the final $final"

mkdir -p docs
# Every frame but the final one at DELAY, the final one held; gifsicle stores each frame
# as its difference from the one before, so the later frames cost little.
gif_frames=()
for frame in "${frames[@]}"; do
    [ "$frame" = "$final" ] || gif_frames+=("xwd:$work/$frame.xwd")
done
convert -delay "$DELAY" "${gif_frames[@]}" -delay "$FINAL_DELAY" "xwd:$work/$final.xwd" -loop 0 "$work/raw.gif"
gifsicle -O3 --no-comments --no-names "$work/raw.gif" -o docs/flood.gif
convert "xwd:$work/$EARLY.xwd" -strip docs/early.png
convert "xwd:$work/$final.xwd" -strip docs/final.png

# The start cell and its first generation are the only blue in frame 1.
read -r w h x y < <(convert "xwd:$work/1.xwd" -fill black +opaque "#0000FF" -format "%@\n" info: | tr 'x+' '  ')
clamp() { local v=$1 hi=$2; echo $((v < 0 ? 0 : v > hi ? hi : v)); }
left=$(clamp $((x + w / 2 - ICON_CROP / 2)) $((WIDTH - ICON_CROP)))
top=$(clamp $((y + h / 2 - ICON_CROP / 2)) $((HEIGHT - ICON_CROP)))
convert "xwd:$work/$ICON.xwd" -crop "${ICON_CROP}x${ICON_CROP}+$left+$top" +repage "$work/icon.png"
for size in "${ICON_SIZES[@]}"; do
    mkdir -p "data/icons/${size}x${size}"
    # -scale averages boxes of pixels going down and repeats pixels going up.
    convert "$work/icon.png" -scale "${size}x${size}" -strip "data/icons/${size}x${size}/flood.png"
done
windows_icons=()
for size in "${WINDOWS_ICON_SIZES[@]}"; do
    windows_icons+=("data/icons/${size}x${size}/flood.png")
done
convert "${windows_icons[@]}" data/icons/flood.ico
ls -l docs/flood.gif docs/early.png docs/final.png
