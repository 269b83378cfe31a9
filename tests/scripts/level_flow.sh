#!/usr/bin/env bash
# The first level through the real flow, then a second start of the game on the same folder:
#   level_flow.sh FAREBOX SCRIPTS_DIR
set -euo pipefail
farebox=$1 scripts=$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$farebox" --headless --data-dir "$data" --script "$scripts/level_flow.fbs"
"$farebox" --headless --data-dir "$data" --script "$scripts/level_flow_returning.fbs"
