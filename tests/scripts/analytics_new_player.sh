#!/usr/bin/env bash
# Analytics from a fresh data folder, read back from disk:
#   analytics_new_player.sh FAREBOX SCRIPTS_DIR
# A player who accepts: the events file lists the names in order and every EventLog.txt line
# has the event-log format; again with EventLog.txt unwritable, the events still go out. A
# player who declines: no event is written at all.
set -euo pipefail
farebox=$1 scripts=$2
data=$(mktemp -d) declined=$(mktemp -d)
trap 'rm -rf "$data" "$declined"' EXIT

"$farebox" --headless --data-dir "$data" --script "$scripts/analytics_new_player.fbs" >/dev/null

expected="login
MainMenu_Screen_Opened
MainMenu_Exit_Panel_Opened
MainMenu_Exit_Panel_Closed
MainMenu_Screen_Closed
CarSelection_Screen_Opened
CarSelection_Screen_closed
Mode_0_LevelSelection_Screen_Opened
Mode_0_LevelSelection_Screen_Closed
_Level_1_Started
_Level_1_Paused
_Level_1_Paused_Closed
_Level_1_Complete
_Level_1_Complete_Panel_Close
_Level_:1_closed
MainMenu_Screen_Opened"
# The session ends on the menu: it closes once more, and the service delivers that too.
expected="$expected
MainMenu_Screen_Closed"
actual=$(sed -n 's/.*"name":"\([^"]*\)".*/\1/p' "$data/analytics-events.jsonl")
if [[ "$actual" != "$expected" ]]; then
    echo "analytics-events.jsonl names:"; echo "$actual"
    echo "expected:"; echo "$expected"
    exit 1
fi

log="$data/EventLog.txt"
[[ -s "$log" ]] || { echo "EventLog.txt is missing or empty"; exit 1; }
format='^\[[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\]FbAnalytics - .+$'
if grep -Evq "$format" "$log"; then
    echo "EventLog.txt lines out of format:"; grep -Ev "$format" "$log"
    exit 1
fi
head -n 3 "$log" | grep -q 'FbAnalytics - Enabling data collection\.$' ||
    { echo "EventLog.txt does not start with the start-up lines"; exit 1; }

# The same player again, with EventLog.txt replaced by a folder: the events still go out.
rm "$log"
mkdir "$log"
"$farebox" --headless --data-dir "$data" --script "$scripts/analytics_unwritable_log.fbs" >/dev/null
tail -n 4 "$data/analytics-events.jsonl" | grep -q '"name":"CarSelection_Screen_Opened"' ||
    { echo "events did not reach the file with EventLog.txt unwritable"; exit 1; }

"$farebox" --headless --data-dir "$declined" --script "$scripts/analytics_decline.fbs" >/dev/null
if [[ -s "$declined/analytics-events.jsonl" ]]; then
    echo "a player who declined has analytics events:"; cat "$declined/analytics-events.jsonl"
    exit 1
fi
if [[ -s "$declined/EventLog.txt" ]]; then
    echo "a player who declined has event log lines:"; cat "$declined/EventLog.txt"
    exit 1
fi
echo "analytics from disk: as expected"
