# Sourced by the other scripts: the Debian/Ubuntu packages the demo and its tests need,
# and install_packages, which installs those that are missing (through sudo when not root).

RUN_PACKAGES=(g++ cmake make pkg-config)
TEST_PACKAGES=("${RUN_PACKAGES[@]}" libgtest-dev libbenchmark-dev xvfb libx11-dev libxtst-dev
               desktop-file-utils dpkg-dev man-db groff-base)
# The package's own checks: lintian, hardening-check (devscripts), appstreamcli, and
# Debian's reader of machine-readable copyright files.
TEST_PACKAGES+=(lintian devscripts appstream python3-debian)
# The release script's tests clone the repository.
TEST_PACKAGES+=(git)
# The screenshot script's test grabs frames, but makes no pictures.
TEST_PACKAGES+=(x11-apps x11-utils)
# The text fuzzer: clang with its libFuzzer runtime.
TEST_PACKAGES+=(clang libclang-rt-dev)
BENCH_PACKAGES=("${TEST_PACKAGES[@]}" xauth)
# The screenshot script builds the demo with the test build's hold of frames (which
# needs GoogleTest's headers to configure), grabs the window with xwd (x11-apps), finds
# it with xwininfo (x11-utils), and makes the pictures with ImageMagick and gifsicle.
SHOT_GRAB_PACKAGES=("${RUN_PACKAGES[@]}" libgtest-dev xvfb x11-apps x11-utils)
SHOT_PACKAGES=("${SHOT_GRAB_PACKAGES[@]}" imagemagick gifsicle)
PACKAGE_PACKAGES=("${RUN_PACKAGES[@]}" dpkg-dev)

# The page: Debian's emscripten builds it, python3 serves it; the tests and benchmarks
# also build it and run it in headless Chromium.
WEB_PACKAGES=(cmake make python3 emscripten node-acorn)
TEST_PACKAGES+=(emscripten node-acorn chromium-headless-shell)
BENCH_PACKAGES+=(emscripten node-acorn chromium-headless-shell)

# The Windows program: MinGW-w64 builds it and SDL for it, from Debian's source package
# (checked against the Debian archive keyring; dpkg-dev unpacks it; patch reverts one of
# Debian's patches); Info-ZIP's zip packs it; the tests and benchmarks run it under Wine.
WINDOWS_SDL_PACKAGES=(make dpkg-dev patch g++-mingw-w64-x86-64-win32 debian-archive-keyring)
WINDOWS_PACKAGES=(cmake pkg-config zip "${WINDOWS_SDL_PACKAGES[@]}")
TEST_PACKAGES+=("${WINDOWS_SDL_PACKAGES[@]}" zip wine wine64)
BENCH_PACKAGES+=("${WINDOWS_SDL_PACKAGES[@]}" zip wine wine64)

# The classic SDL built from the same source for this machine (scripts/classic-sdl.sh
# host), which scripts/test-classic-sdl.sh tests against: its X11 video driver needs the
# X11 headers and those of the X extensions.
HOST_SDL_PACKAGES=(gcc make dpkg-dev patch debian-archive-keyring libx11-dev libxext-dev)
TEST_PACKAGES+=("${HOST_SDL_PACKAGES[@]}")

# The release: the tools that pack its tarball and the page's zip, and every build above.
# Its reproducibility test compares releases with diffoscope, which reads zips with unzip.
RELEASE_PACKAGES=(coreutils tar gzip python3 "${PACKAGE_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" "${WEB_PACKAGES[@]}")
TEST_PACKAGES+=(diffoscope-minimal unzip)
# Installed without what they recommend: diffoscope-minimal recommends every tool that it
# can call, ffmpeg and R among them; wine64 recommends wine32, which apt takes for armhf
# once the ARM architectures are enabled, and whose ARM loader the wine command then
# prefers.
LEAN_PACKAGES=(diffoscope-minimal wine wine64)

# The ARM builds, one for each of ARM_ARCHITECTURES (scripts/arm.sh ARCH, the preset of
# that name): Debian's cross toolchain and the architecture's SDL 1.2 and GoogleTest
# beside the host's (multiarch), ARCH standing for the architecture; the build holds its
# unit tests. The tests run them and the program under qemu-user, with its C++ runtime.
# The host build's ARM suites take their architectures from this one line, as it stands.
ARM_ARCHITECTURES=(arm64 armhf)
ARM_PACKAGES=(cmake make pkg-config dpkg-dev crossbuild-essential-ARCH libsdl1.2-compat-dev:ARCH libgtest-dev:ARCH)
for arm_arch in "${ARM_ARCHITECTURES[@]}"; do
    TEST_PACKAGES+=("${ARM_PACKAGES[@]//ARCH/$arm_arch}" "libstdc++6:$arm_arch")
done
unset arm_arch
TEST_PACKAGES+=(qemu-user)

# Node.js and npm run the workflow linter in the tests. A Node.js from elsewhere that
# brings its own npm (NodeSource's, say) is kept: Debian's npm would clash with it.
command -v npm >/dev/null 2>&1 || TEST_PACKAGES+=(nodejs npm)

# An SDL 1.2 that pkg-config already finds (the classic libsdl1.2-dev, say) is kept;
# otherwise the maintained implementation is installed.
SDL_PACKAGE=libsdl1.2-compat-dev

# A package of another architecture (NAME:ARCH) can be installed once dpkg knows that
# architecture and apt-get update has fetched its lists: enable_architectures adds the
# architecture of each such package that dpkg does not know yet, before install_packages
# updates the lists.
enable_architectures() {
    local p arch known sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    known=" $(dpkg --print-architecture) $(dpkg --print-foreign-architectures | tr '\n' ' ')"
    for p in "$@"; do
        [[ $p == *:* ]] || continue
        arch=${p##*:}
        [[ $known != *" $arch "* ]] || continue
        echo "enabling the architecture $arch in dpkg"
        "${sudo[@]}" dpkg --add-architecture "$arch" || { echo "dpkg --add-architecture $arch failed" >&2; return 1; }
        known+="$arch "
    done
}

# How often apt's progress is shown while it installs: each time its download, or its
# unpacking and setting up, passes another this many percent.
APT_PROGRESS_STEP=10
# Lines of apt's output shown when an install fails.
APT_FAILURE_LINES=30

# Runs the command as root: through sudo when not root.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# A size in bytes in the unit that suits it.
human_size() {
    awk -v bytes="$1" 'BEGIN {
        if (bytes >= 1e9) printf "%.1f GB\n", bytes / 1e9
        else if (bytes >= 1e6) printf "%.0f MB\n", bytes / 1e6
        else printf "%.0f kB\n", bytes / 1e3
    }'
}

# The time since SECONDS was START, in minutes and seconds.
time_since() {
    local seconds=$((SECONDS - $1))
    if [ "$seconds" -ge 60 ]; then
        echo "$((seconds / 60)) min $((seconds % 60)) s"
    else
        echo "$seconds s"
    fi
}

# What one apt-get install (its options and packages as arguments) would do: an "Inst"
# line for each package that it would install, and for each file that it would download
# a line whose second word is the file and whose third is its size.
apt_plan() {
    local said
    said=$(as_root apt-get install -s -qq "$@") || return 1
    grep '^Inst ' <<< "$said" || true
    said=$(as_root apt-get install --print-uris -qq "$@") || return 1
    grep "^'" <<< "$said" || true
}

# Reads apt's status lines (APT::Status-Fd) and shows a line each time its download, or
# its unpacking and setting up, passes another APT_PROGRESS_STEP percent, with the time
# since SECONDS was START; dpkg's errors go to stderr as they come.
# Usage: apt_progress START
apt_progress() {
    local start=$1 line kind package rest percent step downloaded=0 installed=0
    while IFS= read -r line; do
        kind=${line%%:*} rest=${line#*:}
        package=${rest%%:*} rest=${rest#*:}
        # A package of another architecture is named NAME:ARCH.
        if [[ ! $rest =~ ^[0-9.,]+: ]]; then
            package+=":${rest%%:*}" rest=${rest#*:}
        fi
        percent=${rest%%[.,:]*}
        [[ $percent =~ ^[0-9]+$ ]] || continue
        step=$((percent / APT_PROGRESS_STEP * APT_PROGRESS_STEP))
        case $kind in
            dlstatus)
                [ "$step" -gt "$downloaded" ] || continue
                downloaded=$step
                echo "apt: downloaded $step % ($(time_since "$start"))" ;;
            pmstatus)
                [ "$step" -gt "$installed" ] || continue
                installed=$step
                echo "apt: unpacked and set up $step % ($(time_since "$start"))" ;;
            pmerror)
                echo "apt: dpkg failed on $package: ${rest#*:}" >&2 ;;
        esac
    done
}

# apt-get install, its options and packages following START. Its own output goes to a
# log, whose end is shown when it fails and whose warnings are shown when it succeeds;
# apt_progress shows its progress from the status lines that it writes to descriptor 3.
# Usage: apt_install START OPTION... PACKAGE...
apt_install() {
    local start=$1 log status=0
    shift
    log=$(mktemp)
    as_root env DEBIAN_FRONTEND=noninteractive bash -c \
        'log=$1; shift; exec apt-get install -y -q -o APT::Status-Fd=3 "$@" 3>&1 >>"$log" 2>&1' \
        apt-get "$log" "$@" | apt_progress "$start" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "apt-get install failed (status $status); the end of its output:" >&2
        tail -n "$APT_FAILURE_LINES" "$log" >&2
        rm -f "$log"
        return 1
    fi
    grep '^W: ' "$log" >&2 || true
    rm -f "$log"
}

# Installs those of the packages given that are missing, each once: first one line with
# how many they are, then, once apt's lists are fresh, how many apt installs with what
# they need and how much it downloads, then its progress.
install_packages() {
    local wanted=("$@") missing=() p start=$SECONDS
    pkg-config --exists sdl 2>/dev/null || wanted+=("$SDL_PACKAGE")
    for p in "${wanted[@]}"; do
        [[ " ${missing[*]} " != *" $p "* ]] || continue
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local lean=() full=()
    for p in "${missing[@]}"; do
        if [[ " ${LEAN_PACKAGES[*]} " == *" $p "* ]]; then lean+=("$p"); else full+=("$p"); fi
    done
    local noun=packages
    [ ${#missing[@]} -ne 1 ] || noun=package
    echo "installing ${#missing[@]} $noun: ${missing[*]}"
    enable_architectures "${missing[@]}" || return 1
    echo "apt: updating its package lists"
    as_root apt-get update -qq || { echo "apt-get update failed" >&2; return 1; }
    local plan
    plan=$( { [ ${#full[@]} -eq 0 ] || apt_plan "${full[@]}"; } &&
            { [ ${#lean[@]} -eq 0 ] || apt_plan --no-install-recommends "${lean[@]}"; } ) ||
        { echo "apt-get cannot install them: its simulation failed" >&2; return 1; }
    local count bytes
    count=$(awk '$1 == "Inst" && !seen[$2]++ { n++ } END { print n + 0 }' <<< "$plan")
    bytes=$(awk -v q="'" 'substr($1, 1, 1) == q && !seen[$2]++ { total += $3 } END { printf "%.0f\n", total }' <<< "$plan")
    echo "apt: $count packages to install with what they need, $(human_size "$bytes") to download"
    if [ ${#full[@]} -ne 0 ]; then
        [ ${#lean[@]} -eq 0 ] || echo "apt: installing ${#full[@]} of them with what they recommend"
        apt_install "$start" "${full[@]}" || return 1
    fi
    if [ ${#lean[@]} -ne 0 ]; then
        echo "apt: installing ${lean[*]} without what they recommend"
        apt_install "$start" --no-install-recommends "${lean[@]}" || return 1
    fi
    echo "apt: done in $(time_since "$start")"
}
