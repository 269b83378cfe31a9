# Shared by run.sh, test.sh and .ci/run (sourced, not run): installs the missing Debian packages
# of tools/packages.txt and configures and builds with CMake and Ninja.

# Installs the packages of tools/packages.txt that dpkg does not list as installed.
install_missing_packages() {
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    local wanted=() missing=() p
    read -r -a wanted <<<"$(grep -v '^[[:space:]]*#' "$root/tools/packages.txt" | tr '\n' ' ')"
    for p in "${wanted[@]}"; do
        if [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) != "install ok installed" ]]; then
            missing+=("$p")
        fi
    done
    ((${#missing[@]} == 0)) && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    [[ $(id -u) -ne 0 ]] && sudo=(sudo)
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}"
}

# configure_and_build BUILD_DIR [TARGET] [-DOPTION=VALUE...]
# FAREBOX_JOBS caps the parallel compile jobs (default: every core).
configure_and_build() {
    local dir=$1 target=${2:-all}
    shift 2 || shift $#
    cmake -S . -B "$dir" -G Ninja "$@"
    cmake --build "$dir" --target "$target" -j"${FAREBOX_JOBS:-$(nproc)}"
}
