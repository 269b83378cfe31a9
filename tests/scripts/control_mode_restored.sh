#!/usr/bin/env bash
# A returning player's controls: the mode saved in one session is the bus controls' input mode
# when the next session starts, before any level or settings panel sets it.
#   control_mode_restored.sh FAREBOX
set -euo pipefail
farebox=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for pair in 1:SteeringWheel 2:Gyro 0:TouchScreen 7:TouchScreen; do
  saved=${pair%%:*} want=${pair#*:}
  echo "set-int MyControl $saved" | "$farebox" --headless --data-dir "$data" >/dev/null
  answer=$(echo device | "$farebox" --headless --data-dir "$data" 2>"$data/stderr")
  if ! grep -q "\"input_mode\":\"$want\"" <<<"$answer"; then
    echo "saved MyControl $saved: expected $want, got $answer"
    exit 1
  fi
  if [ "$saved" = 7 ] && ! grep -q "MyControl 7 names no control mode" "$data/stderr"; then
    echo "saved MyControl 7: no word of the unknown mode"
    exit 1
  fi
done
echo ok
