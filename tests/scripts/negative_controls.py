#!/usr/bin/env python3
"""Levels that must NOT complete, and buttons that must not press, in the real game:

    negative_controls.py FAREBOX ASSETS

- a driver that never presses the accelerator never reaches a stop: the autopilot times out
  (exit 1) with nothing saved but what the level start writes;
- the door buttons are hidden until a stop shows them, and the console refuses to press them,
  as a finger could not; the start button hides itself once pressed;
- a wall across the second level's street (in a copy of the scene) keeps the bus from its stop:
  the autopilot backs up and tries again until it times out (exit 1)."""
import json
import os
import subprocess
import sys
import tempfile

LEVEL = 1  # a straight street from the start to the stop where the passengers get off


def autoplay(farebox, data, *extra):
    cmd = [farebox, "--autoplay", "--level", str(LEVEL), "--data-dir", data, *extra]
    run = subprocess.run(cmd, capture_output=True, text=True, timeout=600)
    events = [json.loads(line) for line in run.stdout.splitlines() if line.startswith("{")]
    return run.returncode, events


def never_completed(code, events, why):
    faults = []
    if code != 1:
        faults.append(f"{why}: exit {code}, expected 1")
    last = events[-1] if events else {}
    if last.get("event") != "timeout":
        faults.append(f"{why}: last event {last.get('event')!r}")
    if f"level{LEVEL}" in last.get("keys", {}):
        faults.append(f"{why}: level{LEVEL} was written")
    for e in events:
        if e.get("event") == "zone" and e.get("tag") in ("Drop", "Pick", "Comp"):
            faults.append(f"{why}: reached {e['zone']}")
        if e.get("event") == "panel_shown" and e.get("panel") in (
                "Canvas/VictoryPanel", "Canvas/CompletePanel"):
            faults.append(f"{why}: {e['panel']} shown")
    return faults


def no_throttle(farebox):
    with tempfile.TemporaryDirectory() as data:
        code, events = autoplay(farebox, data, "--no-throttle", "--timeout", "120")
    faults = never_completed(code, events, "no throttle")
    if any(e.get("event") == "zone" for e in events):
        faults.append("no throttle: the bus entered a zone")
    return faults


class Session:
    """The console of a headless game, one command at a time."""

    def __init__(self, farebox, data):
        self.proc = subprocess.Popen([farebox, "--headless", "--data-dir", data],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def __call__(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        return json.loads(self.proc.stdout.readline())

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=60)


def hidden_buttons(farebox):
    faults = []
    with tempfile.TemporaryDirectory() as data:
        s = Session(farebox, data)
        s(f"play {LEVEL}")
        s("frames 1")
        for door in ("Canvas/OpenDoor", "Canvas/CloseDoor"):
            a = s(f"press {door}")
            if a.get("ok") or "hidden" not in a.get("error", ""):
                faults.append(f"{door} before any stop: {a}")
        if not s("press Canvas/StartButton").get("ok"):
            faults.append("the start button could not be pressed")
        a = s("press Canvas/StartButton")
        if a.get("ok") or "hidden" not in a.get("error", ""):
            faults.append(f"the start button pressed twice: {a}")
        s("advance 1")
        if s("get-int " + f"level{LEVEL}").get("value") != 0:
            faults.append("a press wrote the level flag")
        s("quit")
        s.close()
    return faults


def blocked_copy(assets, into):
    """A copy of the assets whose gameplay scene has a wall across the second level's street,
    half way from the start to the stop."""
    for name in os.listdir(assets):
        if name != "scenes":
            os.symlink(os.path.join(assets, name), os.path.join(into, name))
    scenes = os.path.join(into, "scenes")
    os.mkdir(scenes)
    for name in os.listdir(os.path.join(assets, "scenes")):
        if name != "Gamescene.json":
            os.symlink(os.path.join(assets, "scenes", name), os.path.join(scenes, name))
    with open(os.path.join(assets, "scenes", "Gamescene.json")) as f:
        scene = json.load(f)
    levels = next(o for o in scene["objects"] if o["name"] == "Levels")
    level = next(o for o in levels["children"] if o["name"] == f"Level{LEVEL}")
    start = next(o for o in level["children"] if o["name"] == "Start")["position"]
    drop = next(o for o in level["children"] if o["name"] == "DropZone")["position"]
    middle = [(a + b) / 2 for a, b in zip(start, drop)]
    # The street runs along x: the wall spans it (and both pavements) along z.
    assert abs(start[2] - drop[2]) < 1, "the second level's street is expected to run along x"
    level["children"].append({
        "name": "RoadBlock", "position": [middle[0], 2.0, start[2]],
        "components": [{"class": "BoxCollider", "size": [1.5, 4.0, 40.0]},
                       {"class": "MeshRenderer", "mesh": "cube", "color": "#8a1c1c"}],
        "scale": [1, 1, 1]})
    with open(os.path.join(scenes, "Gamescene.json"), "w") as f:
        json.dump(scene, f)


def blocked_road(farebox, assets):
    with tempfile.TemporaryDirectory() as data, tempfile.TemporaryDirectory() as copy:
        blocked_copy(assets, copy)
        code, events = autoplay(farebox, data, "--assets", copy, "--timeout", "240")
    faults = never_completed(code, events, "blocked road")
    if not any(e.get("event") == "backing_up" for e in events):
        faults.append("blocked road: the driver never met the wall")
    return faults


def main():
    farebox, assets = sys.argv[1], os.path.abspath(sys.argv[2])
    faults = no_throttle(farebox) + hidden_buttons(farebox) + blocked_road(farebox, assets)
    for f in faults:
        print(f)
    print("ok" if not faults else f"{len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
