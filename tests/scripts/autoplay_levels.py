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
