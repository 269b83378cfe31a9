#!/usr/bin/env bash
# A returning player's controls: the mode saved in one session is the bus controls' input mode
# when the next session starts, before any level or settings panel sets it, and a level is
# driven with the control set it shows.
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

# A returning player in wheel or tilt mode drives a level with that control set: the bus reads
# the control set the level shows.
for saved in 1 2; do
  fresh=$(mktemp -d)
  echo "set-int MyControl $saved" | "$farebox" --headless --data-dir "$fresh" >/dev/null
  if ! "$farebox" --autoplay --level 1 --data-dir "$fresh" >"$data/events"; then
    echo "saved MyControl $saved: the level was not completed"
    tail -3 "$data/events"
    rm -rf "$fresh"
    exit 1
  fi
  rm -rf "$fresh"
done
echo ok
