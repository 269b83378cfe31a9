#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it. Arguments go to farebox, e.g.
#   ./run.sh                     the game in a window
#   ./run.sh --headless          the automation console on standard input
# FAREBOX_BUILD_DIR picks the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")"
source tools/build.sh
build_dir=${FAREBOX_BUILD_DIR:-build}
install_missing_packages
configure_and_build "$build_dir" farebox
exec "$build_dir/farebox" "$@"
