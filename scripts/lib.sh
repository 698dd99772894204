# Shared by scripts/run and scripts/test: install what is missing, configure, build.
# shellcheck shell=bash

LUMVAR_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian packages the build, the tests (the Python peers of the scrape
# comparison, the curl the end-to-end benchmark runs beside lumvar-cli and the
# aria2c the hand-off tests start included) and the window
# program need.
LUMVAR_BUILD_PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libgl-dev libxcb1-dev
    libcurl4-openssl-dev nlohmann-json3-dev libinih-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libcpp-httplib-dev
    python3-lxml python3-bs4
    aria2 curl
)

# What the window-manager, desktop-file and package tests need besides: an X
# server and a window manager of their own, xprop/xwininfo, the desktop-file
# and AppStream validators, dpkg-shlibdeps for the .deb, man for the pages,
# and the CJK font the windows show their texts in (the fit tests measure it).
LUMVAR_TEST_PACKAGES=(
    xvfb openbox x11-utils
    desktop-file-utils appstream
    dpkg-dev man-db
    fonts-wqy-microhei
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

# Configures (once) and builds one preset into build/<preset>. Under CI
# (CI=true) warnings are errors (LUMVAR_WERROR), set on every run.
build_preset() {
    local preset=$1
    shift
    local flags=("$@")
    [ "${CI:-}" = true ] && flags+=(-DLUMVAR_WERROR=ON)
    cd "$LUMVAR_ROOT" || return 1
    if [ ! -f "build/$preset/CMakeCache.txt" ] || [ ${#flags[@]} -gt 0 ]; then
        cmake --preset "$preset" "${flags[@]}" || return 1
    fi
    cmake --build --preset "$preset" -j "$(nproc)"
}

# Runs a command with DISPLAY on an Xvfb of its own, whose display number the
# server picks itself (-displayfd: never a fixed number that another run may
# hold), and stops that server afterwards. Returns the command's status.
with_own_xvfb() {
    local number_file xvfb status=0
    number_file=$(mktemp)
    # -noreset: by default the server resets when its last client leaves, and
    # a test program that connects meanwhile is refused.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$number_file" 2>/dev/null &
    xvfb=$!
    # The number is written once the server accepts clients.
    for _ in $(seq 100); do
        [ -s "$number_file" ] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -s "$number_file" ]; then
        echo "lumvar: Xvfb did not start" >&2
        kill "$xvfb" 2>/dev/null || true
        rm -f "$number_file"
        return 1
    fi
    DISPLAY=":$(head -n 1 "$number_file")" "$@" || status=$?
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    rm -f "$number_file"
    return "$status"
}
