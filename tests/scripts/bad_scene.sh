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
# A field value of 31,000 nested arrays (80 KB) and a number out of range.
{
    printf '{"name": "deep_value", "objects": [{"name": "Bus", "components": [{"class": "Canvas", "sortingOrder": '
    printf '%*s' 31000 '' | tr ' ' '['
    printf '%*s' 31000 '' | tr ' ' ']'
    printf '}]}]}\n'
} >"$scenes/deep_value.json"
cat >"$scenes/out_of_range.json" <<'JSON'
{"name": "out_of_range", "objects": [{"name": "Bus", "position": [0, 1e400, 0]}]}
JSON
# Thirty faults in one file.
{
    printf '{"name": "many_faults", "objects": ['
    for i in $(seq 1 30); do
        printf '%s{"name": "o%d", "components": [{"class": "NoSuchClass"}]}' "$([[ $i == 1 ]] || echo ,)" "$i"
    done
    printf ']}\n'
} >"$scenes/many_faults.json"
run() {
    "$farebox" --headless --data-dir "$work/data" --assets "$work/assets" "$@"
}

for bad in truncated unknown_class deep_value out_of_range many_faults; do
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

# Each of them as the first scene: the game does not crash, and says why in one line.
for bad in deep_value out_of_range many_faults; do
    answers=$(echo "scene" | run --scene "$bad" 2>"$work/stderr") || true
    [[ $(wc -l <"$work/stderr") -eq 1 ]] || fail "$bad: expected one line on stderr: $(cat "$work/stderr")"
    grep -q "$bad.json" "$work/stderr" || fail "$bad: stderr does not name the file: $(cat "$work/stderr")"
    [[ $answers == '{"ok":true,"value":'* ]] || fail "$bad: the console did not answer: $answers"
    echo "PASS: first scene: $(cut -c1-160 "$work/stderr")"
done
