#!/usr/bin/env bash
# A scene file that cannot be loaded gives one clear error naming the file, and the session
# goes on: the console keeps answering and the current scene stays.
set -euo pipefail
farebox=$1 assets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cp -r "$assets" "$work/assets"
scenes="$work/assets/scenes"
echo '{"name": "truncated", "objects": [' >"$scenes/truncated.json"
cat >"$scenes/unknown_class.json" <<'JSON'
{"name": "unknown_class", "objects": [{"name": "Bus", "components": [{"class": "NoSuchClass"}]}]}
JSON
run() {
    "$farebox" --headless --data-dir "$work/data" --assets "$work/assets" "$@"
}

for bad in truncated unknown_class; do
    answers=$(printf 'load %s\nscene\nerrors\nset-int Coins 5\nget-int Coins\n' "$bad" |
        run --scene engine_demo 2>"$work/stderr")
    load=$(sed -n 1p <<<"$answers")
    [[ $load == '{"ok":false,"error":"'*"$bad.json"* ]] || fail "load $bad answered $load"
    [[ $(sed -n 2p <<<"$answers") == '{"ok":true,"value":{"name":"engine_demo","index":-1}}' ]] ||
        fail "the scene changed after a failed load: $(sed -n 2p <<<"$answers")"
    [[ $(grep -o '"level":"error"' <<<"$(sed -n 3p <<<"$answers")" | wc -l) -eq 1 ]] ||
        fail "expected one error line after load $bad: $(sed -n 3p <<<"$answers")"
    [[ $(sed -n 5p <<<"$answers") == '{"ok":true,"value":5}' ]] || fail "the session did not go on"
    echo "PASS: load $bad -> $load"
done

# A bad first scene: one line on stderr, and the console still answers.
answers=$(echo "scene" | run --scene unknown_class 2>"$work/stderr")
[[ $(wc -l <"$work/stderr") -eq 1 ]] || fail "expected one line on stderr: $(cat "$work/stderr")"
grep -q "unknown_class.json" "$work/stderr" || fail "stderr does not name the file: $(cat "$work/stderr")"
[[ $answers == '{"ok":true,"value":'* ]] || fail "the console did not answer: $answers"
echo "PASS: first scene: $(cat "$work/stderr")"
