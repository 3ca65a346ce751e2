# Shared by scripts/run, scripts/build, scripts/test and scripts/package: installs what is missing and builds.
# Sourced, not run.

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Installs every package of scripts/packages that dpkg does not list as installed.
install_missing() {
    install_packages $(grep -v '^#' "$top/scripts/packages")
}

# Installs those of the packages named that dpkg does not list as installed.
install_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "missing packages: ${missing[*]}; run this script as root (or with sudo) to install them" >&2
        exit 1
    fi
    echo "installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q >&2
    apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
}

# Node.js, and the tools that format and check the page scripts at the
# versions that scripts/js/package-lock.json pins, in scripts/js/node_modules:
# Debian's nodejs, and its npm where the machine's Node.js brings none.
install_js_tools() {
    install_packages nodejs
    command -v npm >/dev/null || install_packages npm
    local js="$top/scripts/js"
    # Installed anew whenever the pinned versions change.
    if ! cmp -s "$js/package-lock.json" "$js/node_modules/.installed-lock.json"; then
        echo "installing the page scripts' tools of scripts/js/package-lock.json" >&2
        npm ci --prefix "$js" --no-audit --no-fund --loglevel=error >&2
        cp "$js/package-lock.json" "$js/node_modules/.installed-lock.json"
    fi
}

# Configures and builds into $1 (default build/), with any further CMake options.
build_tree() {
    local dir=${1:-build}
    shift || true
    cmake -S "$top" -B "$top/$dir" "$@" >&2
    cmake --build "$top/$dir" -j"$(nproc)" >&2
}

# Configures $1 and builds only the targets named after it.
build_targets() {
    local dir=$1
    shift
    cmake -S "$top" -B "$top/$dir" >&2
    cmake --build "$top/$dir" -j"$(nproc)" --target "$@" >&2
}

# Every program a user runs, not the tests: the referee, the sample and the
# strong player, the arena with its launcher, the compiled starters; and the
# manual pages, so that "cmake --install build" works after scripts/build.
program_targets=(referee lookahead deep arena arena-launch starter_c starter_cpp manual_pages)

# The ordinary user, logged in as one logs in, that the tests run the arena
# as: an organiser without root, whose session has a keyring of its own and
# the small quotas of such a user.
login_user=tincta-organiser

# Makes $login_user, with a home folder and a login shell, when this runs as
# root and the user is missing; otherwise does nothing.
make_login_user() {
    [ "$(id -u)" -eq 0 ] || return 0
    id -u "$login_user" >/dev/null 2>&1 && return 0
    echo "adding the user $login_user, who runs the arena in the tests as an organiser would" >&2
    # Another run may have made it meanwhile.
    useradd --create-home --shell /bin/bash --comment "runs the arena in the tests" "$login_user" ||
        id -u "$login_user" >/dev/null 2>&1
}
