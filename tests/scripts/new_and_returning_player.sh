#!/usr/bin/env bash
# A new player's first session, then a second start of the game on the same data folder:
#   new_and_returning_player.sh FAREBOX SCRIPTS_DIR
set -euo pipefail
farebox=$1 scripts=$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$farebox" --headless --data-dir "$data" --script "$scripts/new_player.fbs"
"$farebox" --headless --data-dir "$data" --script "$scripts/returning_player.fbs"
