#!/usr/bin/env bash
# The console's screenshot: the gameplay scene drawn offscreen into the data folder's
# screenshots, with real content; names that could leave that folder, and bad sizes, refused.
set -euo pipefail
farebox=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

answers=$(printf '%s\n' 'frames 2' 'screenshot city_street' 'screenshot small 320 180' \
    'screenshot ../escape' 'screenshot a/b' 'screenshot big 99999 10' |
    "$farebox" --headless --data-dir "$work/data" --scene Gamescene)
line() { sed -n "$1p" <<<"$answers"; }
[[ $(line 2) == '{"ok":true,"value":{"path":"'"$work/data/screenshots/city_street.png"'"'* ]] ||
    fail "screenshot answered $(line 2)"
colours=$(grep -o '"colours":[0-9]*' <<<"$(line 2)" | cut -d: -f2)
((colours > 200)) || fail "a flat picture: $colours colours"
[[ -s $work/data/screenshots/city_street.png ]] || fail "no file written"
[[ $(line 3) == *'"width":320,"height":180'* ]] || fail "small: $(line 3)"
for n in 4 5; do
    [[ $(line $n) == '{"ok":false,"error":"a screenshot name holds letters, digits'* ]] ||
        fail "an escaping name was not refused: $(line $n)"
done
[[ $(line 6) == '{"ok":false,"error":"WIDTH must be a whole number'* ]] || fail "size: $(line 6)"
[[ $(ls "$work/data/screenshots") == $'city_street.png\nsmall.png' ]] ||
    fail "unexpected files: $(ls "$work/data/screenshots")"
echo "PASS: screenshot ($colours colours)"
