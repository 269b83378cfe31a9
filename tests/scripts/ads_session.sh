#!/usr/bin/env bash
# Runs ads_session.fbs twice, each on a fresh data folder, and checks that the two runs answer
# byte for byte the same (the ads service runs on the engine's clock, so a script repeats).
#   ads_session.sh FAREBOX SCRIPT_DIR
set -euo pipefail
farebox=$1 dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for run in 1 2; do
    mkdir "$work/data$run"
    "$farebox" --headless --data-dir "$work/data$run" --script "$dir/ads_session.fbs" \
        >"$work/out$run" || { cat "$work/out$run"; echo "run $run failed"; exit 1; }
done
if ! cmp -s "$work/out1" "$work/out2"; then
    diff "$work/out1" "$work/out2" | head -20
    echo "the two runs answered differently"
    exit 1
fi
grep -c '"requests"' "$work/out1" >/dev/null
