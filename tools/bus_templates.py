#!/usr/bin/env python3
"""Writes the three buses as reusable pieces of scene data and puts them into the scenes.

assets/buses/<model>.json holds the objects of one bus (written like a scene file's object, with
its children): Shadow, Body, Livery, Windows, Door, Interior, the wheels (each a tyre with a Hub
child), HeadlightL/R, TaillightL/R and IndicatorL/R. The meshes are the game's built-in bus
meshes (platform/media/bus_mesh.cpp); the measurements below are the same as there, and a test
checks that they agree. Run it from the repository root after changing either:

    python3 tools/bus_templates.py

It also replaces the bus objects listed in PLACED (their children of these names and any old
single-mesh bus renderer); other components of those objects, such as the garage's clips, stay.
"""
import json
import os

# model: length, width, height, sill, wheel radius, axles (front first), door front z
SHAPES = {
    "city": dict(length=11.6, width=2.5, sill=1.15, radius=0.5, axles=[3.75, -2.85], door=5.45),
    "midi": dict(length=8.6, width=2.4, sill=1.1, radius=0.46, axles=[2.45, -2.2], door=3.98),
    "coach": dict(length=13.0, width=2.55, sill=1.6, radius=0.53, axles=[4.35, -2.75, -4.05],
                  door=6.15),
}

# The garage's colours of each model (body, livery): the templates carry them.
LOOKS = {"city": ("#f2f2f2", "#2f7de1"), "midi": ("#3fae49", "#f4efe0"),
         "coach": ("#d63a32", "#ffc928")}

# (scene, object path, model, body colour, livery colour, spinning wheels)
PLACED = [
    ("MainMenu", "Garage/Bus0", "city", "#f2f2f2", "#2f7de1", False),
    ("MainMenu", "Garage/Bus1", "midi", "#3fae49", "#f4efe0", False),
    ("MainMenu", "Garage/Bus2", "coach", "#d63a32", "#ffc928", False),
    ("MainMenu", "HomeStage/Bus", "city", "#ffc928", "#1f5fb8", True),
    ("splash", "Stage/Bus", "midi", "#3fae49", "#f4efe0", False),
]

WHEEL_NAMES = [("WheelFL", "WheelFR"), ("WheelRL", "WheelRR"), ("WheelRL2", "WheelRR2")]
PART_NAMES = {"Shadow", "Body", "Livery", "Windows", "Door", "Interior", "HeadlightL",
              "HeadlightR", "TaillightL", "TaillightR", "IndicatorL", "IndicatorR"}
for pair in WHEEL_NAMES:
    PART_NAMES.update(pair)


def r(x):
    return round(x, 3)


def obj(name, mesh, colour, position=(0, 0, 0), euler=None, scale=None, extra=None,
        children=None):
    renderer = {"class": "MeshRenderer", "mesh": mesh, "color": colour}
    renderer.update(extra or {})
    o = {"name": name, "components": [renderer], "position": [r(v) for v in position]}
    if euler:
        o["euler"] = list(euler)
    if scale:
        o["scale"] = [r(v) for v in scale]
    if children:
        o["children"] = children
    return o


def bus_objects(model, body, livery, spinning):
    s = SHAPES[model]
    half, front, back = s["width"] / 2, s["length"] / 2, -s["length"] / 2
    wheel_x = half - 0.2
    parts = [
        obj("Shadow", "plane", [0, 0, 0, 0.55], (0, 0.02, 0),
            scale=((s["width"] + 1.6) / 10, 1, (s["length"] + 1.6) / 10),
            extra={"texture": "blob", "castShadows": False}),
        obj("Body", f"bus_{model}_body", body),
        obj("Livery", f"bus_{model}_livery", livery),
        obj("Windows", f"bus_{model}_windows", [0.12, 0.2, 0.28, 0.74]),
        obj("Door", f"bus_{model}_door", body, (half + 0.004, 0, s["door"])),
        obj("Interior", f"bus_{model}_interior", "#ffffff"),
    ]
    for axle, (left, right) in zip(s["axles"], WHEEL_NAMES):
        for name, x in ((left, -wheel_x), (right, wheel_x)):
            wheel = obj(name, f"bus_{model}_tyre", "#ffffff", (x, s["radius"], axle),
                        children=[obj("Hub", f"bus_{model}_hub", "#dfe2e6")])
            if spinning:  # the home screen's bus rolls along its scrolling road
                wheel["components"].append({"class": "Rotator", "speed": -400, "ReverseX": True})
            parts.append(wheel)
    lamp_y = 0.8
    for side, sx in (("L", -1), ("R", 1)):
        parts.append(obj("Headlight" + side, "bus_headlight", "#fff6d8",
                         (sx * (half - 0.42), lamp_y, front + 0.02), extra={"emission": 0.7}))
        parts.append(obj("Taillight" + side, "bus_taillight", "#e0251b",
                         (sx * (half - 0.3), 1.0, back - 0.02), euler=[0, 180, 0],
                         extra={"emission": 0.45}))
        parts.append(obj("Indicator" + side, "bus_indicator", "#ff9d1a",
                         (sx * (half - 0.12), lamp_y, front + 0.02), extra={"emission": 0.35}))
    return parts


def find(objects, path):
    name, _, rest = path.partition("/")
    for o in objects:
        if o["name"] == name:
            return find(o.get("children", []), rest) if rest else o
    raise SystemExit(f"no object {path}")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    for model in SHAPES:
        body, livery = LOOKS[model]
        template = {"name": "Bus", "components": [],
                    "children": bus_objects(model, body, livery, False)}
        with open(os.path.join(root, "assets", "buses", model + ".json"), "w") as f:
            f.write(json.dumps(template, indent=1, ensure_ascii=False) + "\n")
    scenes = {}
    for scene, path, model, body, livery, spinning in PLACED:
        if scene not in scenes:
            with open(os.path.join(root, "assets", "scenes", scene + ".json")) as f:
                scenes[scene] = json.load(f)
        o = find(scenes[scene]["objects"], path)
        o["components"] = [c for c in o["components"]
                           if not (c["class"] == "MeshRenderer" and c["mesh"] == "bus")]
        kept = [c for c in o.get("children", [])
                if c["name"] not in PART_NAMES and not c["name"].startswith("Hubcap")]
        o["children"] = kept + bus_objects(model, body, livery, spinning)
    for scene, data in scenes.items():
        with open(os.path.join(root, "assets", "scenes", scene + ".json"), "w") as f:
            f.write(json.dumps(data, indent=1, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
