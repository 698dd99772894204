# Shared by scripts/run and scripts/test: install what is missing, configure, build.
# shellcheck shell=bash

LUMVAR_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian packages the build, the tests (the Python peers of the scrape
# comparison and the aria2c the hand-off tests start included) and the window
# program need.
LUMVAR_BUILD_PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libgl-dev libxcb1-dev
    libcurl4-openssl-dev nlohmann-json3-dev libinih-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libcpp-httplib-dev
    python3-lxml python3-bs4
    aria2
)

# What the window-manager, desktop-file and package tests need besides: an X
# server and a window manager of their own, xprop/xwininfo, the desktop-file
# and AppStream validators, dpkg-shlibdeps for the .deb, man for the pages.
LUMVAR_TEST_PACKAGES=(
    xvfb openbox x11-utils
    desktop-file-utils appstream
    dpkg-dev man-db
)

# Installs the named packages that are not installed yet, non-interactively.
install_missing() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "lumvar: installing ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures (once) and builds one preset into build/<preset>.
build_preset() {
    local preset=$1
    shift
    cd "$LUMVAR_ROOT" || return 1
    if [ ! -f "build/$preset/CMakeCache.txt" ]; then
        cmake --preset "$preset" "$@" || return 1
    fi
    cmake --build --preset "$preset" -j "$(nproc)"
}
