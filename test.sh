#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite in parallel.
# Arguments go to ctest (e.g. ./test.sh -R console). FAREBOX_BUILD_DIR picks the build folder
# (default: build); FAREBOX_CMAKE_ARGS adds configure options.
set -euo pipefail
cd "$(dirname "$0")"
source tools/build.sh
build_dir=${FAREBOX_BUILD_DIR:-build}
install_missing_packages
read -r -a extra <<<"${FAREBOX_CMAKE_ARGS:-}"
configure_and_build "$build_dir" all "${extra[@]}"
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" "$@"
