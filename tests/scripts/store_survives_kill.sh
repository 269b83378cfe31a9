#!/usr/bin/env bash
# A value written through the console is on disk when its answer arrives: kill -9 the game
# right after the answer, start it again, and the value is there.
set -euo pipefail
farebox=$1
work=$(mktemp -d)
trap 'exec 3>&- 4<&- || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkfifo "$work/in" "$work/out"
"$farebox" --headless --data-dir "$work/data" --scene engine_demo <"$work/in" >"$work/out" &
pid=$!
exec 3>"$work/in" 4<"$work/out"
echo "set-int Coins 4242" >&3
IFS= read -r -t 60 answer <&4 || fail "no answer to set-int"
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
[[ $answer == '{"ok":true,"value":4242}' ]] || fail "set-int answered $answer"

answer=$(echo "get-int Coins" | "$farebox" --headless --data-dir "$work/data" --scene engine_demo)
[[ $answer == '{"ok":true,"value":4242}' ]] || fail "after kill -9, get-int answered $answer"
echo "PASS: Coins survived kill -9"
