#!/usr/bin/env bash
# Runs one console script headless on a fresh, throwaway data folder:
#   run_script.sh FAREBOX SCRIPT [farebox options...]
# Exits with farebox's code (1 when a command or an assert of the script failed).
set -euo pipefail
farebox=$1 script=$2
shift 2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$farebox" --headless --data-dir "$data" --script "$script" "$@"
