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
    qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    libcurl4-openssl-dev nlohmann-json3-dev libinih-dev libtomlplusplus-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libcpp-httplib-dev
    python3-lxml python3-bs4
    aria2 curl
)

# What the window-manager, desktop-file and package tests need besides: an X
# server and a window manager of their own, xprop/xwininfo, the desktop-file
# and AppStream validators, dpkg-shlibdeps for the .deb and lintian to check
# it, man for the pages, the CJK font the windows show their texts in (the fit
# tests measure it), the torrent clients the hand-off tests start on loopback,
# and jq, which reads the JSON export and the docs' examples back.
LUMVAR_TEST_PACKAGES=(
    xvfb openbox x11-utils
    desktop-file-utils appstream
    dpkg-dev lintian man-db jq
    fonts-wqy-microhei
    transmission-daemon qbittorrent-nox
)

# How long to wait in all for another apt or dpkg to let go of the package
# locks (a fresh machine runs its automatic updates at first boot), and how
# often to look again.
LUMVAR_LOCK_WAIT_SECONDS=${LUMVAR_LOCK_WAIT_SECONDS:-1800}
LUMVAR_LOCK_RETRY_SECONDS=${LUMVAR_LOCK_RETRY_SECONDS:-10}

# Runs apt-get with the arguments (as root, through sudo otherwise). apt waits
# for the dpkg lock itself (DPkg::Lock::Timeout) but not for the lists and
# archive locks, so a run refused for a lock says why and tries again until
# LUMVAR_LOCK_WAIT_SECONDS have passed. apt's other errors end it at once.
apt_get_waiting() {
    local sudo=() errors status waited=0
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    errors=$(mktemp)
    while :; do
        status=0
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get \
            -o DPkg::Lock::Timeout="$LUMVAR_LOCK_WAIT_SECONDS" "$@" 2>"$errors" || status=$?
        if [ "$status" -eq 0 ] || ! grep -qE 'Could not get lock|Unable to lock|Unable to acquire' "$errors"; then
            cat "$errors" >&2
            rm -f "$errors"
            return "$status"
        fi
        if [ "$waited" -ge "$LUMVAR_LOCK_WAIT_SECONDS" ]; then
            cat "$errors" >&2
            echo "lumvar: the package lock was still held after ${waited} s; try again once" \
                "the other package manager (e.g. automatic updates) has finished" >&2
            rm -f "$errors"
            return "$status"
        fi
        echo "lumvar: another package manager holds the package lock" \
            "($(grep -m1 -oE 'held by process [0-9]+( \([^)]*\))?' "$errors" || echo 'e.g. automatic updates'));" \
            "waiting (${waited} s so far)" >&2
        sleep "$LUMVAR_LOCK_RETRY_SECONDS"
        waited=$((waited + LUMVAR_LOCK_RETRY_SECONDS))
        # A wait of 0 s between tries (tests) still ends.
        [ "$LUMVAR_LOCK_RETRY_SECONDS" -gt 0 ] || waited=$((waited + 1))
    done
}

# Installs the named packages that are not installed yet, non-interactively,
# waiting for the package locks.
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
    apt_get_waiting update -qq || return
    apt_get_waiting install -y -qq --no-install-recommends "${missing[@]}"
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
