# Sourced by the other scripts: the Debian/Ubuntu packages the demo and its tests need,
# and install_packages, which installs those that are missing (through sudo when not root).

RUN_PACKAGES=(g++ cmake make pkg-config)
TEST_PACKAGES=("${RUN_PACKAGES[@]}" libgtest-dev libbenchmark-dev xvfb libx11-dev libxtst-dev
               desktop-file-utils dpkg-dev man-db groff-base)
BENCH_PACKAGES=("${TEST_PACKAGES[@]}" xauth)
SHOT_PACKAGES=("${RUN_PACKAGES[@]}" xvfb x11-apps x11-utils imagemagick gifsicle)
PACKAGE_PACKAGES=("${RUN_PACKAGES[@]}" dpkg-dev)

# An SDL 1.2 that pkg-config already finds (the classic libsdl1.2-dev, say) is kept;
# otherwise the maintained implementation is installed.
SDL_PACKAGE=libsdl1.2-compat-dev

install_packages() {
    local wanted=("$@") missing=() p
    pkg-config --exists sdl 2>/dev/null || wanted+=("$SDL_PACKAGE")
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}
