#!/usr/bin/env python3
"""Every level played to its end by the mission autopilot, from a fresh data folder each time:
ten levels with the first bus and levels 0, 4 and 9 with the other two.

    autoplay_levels.py FAREBOX [LEVEL:BUS ...]

After each level the saved game holds exactly its level flag and its coins (1000 for each
level-complete call, less 50 for each toll paid), and every zone was entered at speed."""
import json
import subprocess
import sys
import tempfile

TOLL_LEVELS = {0, 4, 5, 7, 8}
# Level 0 ends with the boarding; level 1 starts with the passengers aboard.
PICK_LEVELS = set(range(10)) - {1}
DROP_LEVELS = set(range(10)) - {0}
# Metres a placed bus may have settled from its pose by the time it is seen.
NEAR = 0.5


def expected_coins(level):
    completes = 1 if level < 2 else 3
    return 1000 * completes - (50 if level in TOLL_LEVELS else 0)


def play(farebox, level, bus):
    with tempfile.TemporaryDirectory() as data:
        cmd = [farebox, "--autoplay", "--level", str(level), "--data-dir", data]
        if bus:
            cmd += ["--bus", str(bus)]
        run = subprocess.run(cmd, capture_output=True, text=True, timeout=600)
    events = [json.loads(line) for line in run.stdout.splitlines() if line.startswith("{")]
    faults = []
    if run.returncode != 0:
        faults.append(f"exit {run.returncode}")
    last = events[-1] if events else {}
    want = {"Coins": expected_coins(level), f"level{level}": 1}
    if bus:
        want["CurrentPlayer"] = bus
    if last.get("event") != "complete":
        faults.append(f"last event {last.get('event')!r}")
    elif last.get("keys") != want:
        faults.append(f"saved {last.get('keys')} instead of {want}")
    for e in events:
        if e.get("event") == "zone" and not e.get("speed", 0) > 0:
            faults.append(f"entered {e['zone']} standing still")
    return faults + placement_faults(level, events)


def near(position, pose):
    return pose is not None and all(abs(a - b) <= NEAR for a, b in zip(position, pose))


def placement_faults(level, events):
    poses = next((e for e in events if e.get("event") == "poses"), None)
    if not poses:
        return ["no poses reported"]
    faults = []
    starts = [e for e in events if e.get("event") == "start" and "bus" in e]
    if not starts or not near(starts[0]["position"], poses["start"]):
        faults.append(f"did not start on the start pose {poses['start']}")
    placed = [e for e in events if e.get("event") == "placed"]
    picks = [e for e in placed if near(e["position"], poses["pick"])]
    drops = [e for e in placed if near(e["position"], poses["drop"])]
    elsewhere = [e for e in placed if e not in picks and e not in drops]
    for e in elsewhere:
        faults.append(f"placed at {e['position']} at {e['time']:.2f} s, on no pose of the level")
    want = (level in PICK_LEVELS) + (level in DROP_LEVELS)
    if len(placed) != want:
        faults.append(f"placed {len(placed)} times, expected {want}")
    if level in PICK_LEVELS and not picks:
        faults.append("never placed at the pick-up stop")
    if level in DROP_LEVELS and not drops:
        faults.append("never placed at the drop stop")
    return faults


def main():
    farebox = sys.argv[1]
    runs = [(level, 0) for level in range(10)] + [(l, b) for b in (1, 2) for l in (0, 4, 9)]
    if len(sys.argv) > 2:
        runs = [tuple(int(x) for x in a.split(":")) for a in sys.argv[2:]]
    failed = 0
    for level, bus in runs:
        faults = play(farebox, level, bus)
        print(f"level {level} bus {bus}: {'ok' if not faults else '; '.join(faults)}")
        failed += bool(faults)
    print(f"{len(runs) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
