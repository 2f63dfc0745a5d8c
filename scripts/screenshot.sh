#!/usr/bin/env bash
# Runs the demo on a private Xvfb, waits until the flood has ended (two window captures
# in a row agree) and saves its window as docs/flood.png (or the path given). A run whose
# start lies in a small pocket is thrown away and the demo started again.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_packages "${SHOT_PACKAGES[@]}"
out=${1:-docs/flood.png}

cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=Release -DFLOOD_TESTS=OFF -DFLOOD_BENCHMARKS=OFF >/dev/null
cmake --build build/demo -j"$(nproc)" >/dev/null

work=$(mktemp -d)
mkfifo "$work/displayfd"
exec 3<> "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
server=$!
demo=
cleanup() {
    [ -n "$demo" ] && kill "$demo" 2>/dev/null || true
    kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
read -r -t 10 number <&3 || true
export DISPLAY=:${number:?Xvfb did not report its display}

# Starts the demo, waits for its final frame into $work/final.xwd and ends the demo.
run_once() {
    build/demo/flood &
    demo=$!
    local window= previous= current= _
    for _ in $(seq 200); do
        window=$(xwininfo -root -tree | awk '/ 800x600\+/ {print $1; exit}')
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "no 800 x 600 window appeared" >&2; exit 1; }
    for _ in $(seq 600); do
        sleep 0.5
        xwd -id "$window" -silent > "$work/final.xwd"
        current=$(md5sum < "$work/final.xwd")
        [ "$current" = "$previous" ] && break
        previous=$current
    done
    kill -TERM "$demo"
    wait "$demo"
    demo=
}

for attempt in 1 2 3 4 5; do
    second=$(date +%s)
    run_once
    # The share of the window that is filled blue.
    filled=$(convert "xwd:$work/final.xwd" -fill black +opaque "#0000FF" -fill white -opaque "#0000FF" \
             -colorspace Gray -format "%[fx:mean]" info:)
    awk -v f="$filled" 'BEGIN { exit !(f > 0.2) }' && break
    echo "run $attempt filled only a pocket; again" >&2
    while [ "$(date +%s)" = "$second" ]; do sleep 0.1; done
done
mkdir -p "$(dirname "$out")"
convert "xwd:$work/final.xwd" "$out"
echo "saved $out"
