#!/usr/bin/env bash
# A damaged saved game: exactly one clear line naming the file and where it went, the game
# starts with defaults, and the damaged file is kept byte for byte.
set -euo pipefail
farebox=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/data"
db="$work/data/farebox.db"
head -c 8192 /dev/zero | tr '\0' 'x' >"$db"
cp "$db" "$work/original"

printf 'get-int Coins\nset-int Coins 10\n' |
    "$farebox" --headless --data-dir "$work/data" --scene engine_demo >"$work/answers" 2>"$work/stderr"
[[ $(wc -l <"$work/stderr") -eq 1 ]] || fail "expected one line on stderr, got: $(cat "$work/stderr")"
line=$(cat "$work/stderr")
[[ $line == *"$db"* ]] || fail "the line does not name $db: $line"
moved=$(ls "$work/data"/farebox.db.damaged-* 2>/dev/null | head -n 1)
[[ -n $moved ]] || fail "the damaged file was not kept"
[[ $line == *"$moved"* ]] || fail "the line does not name $moved: $line"
cmp -s "$moved" "$work/original" || fail "the kept file differs from the damaged one"
[[ $(head -n 1 "$work/answers") == '{"ok":true,"value":0}' ]] || fail "Coins: $(head -n 1 "$work/answers")"

# The fresh store works and the next start is quiet.
answer=$(echo "get-int Coins" | "$farebox" --headless --data-dir "$work/data" --scene engine_demo 2>"$work/stderr2")
[[ $answer == '{"ok":true,"value":10}' ]] || fail "fresh store answered $answer"
[[ ! -s "$work/stderr2" ]] || fail "second start was not quiet: $(cat "$work/stderr2")"
echo "PASS: $line"
