#!/usr/bin/env python3
"""Writes assets/scenes/Gamescene.json: the city, the three buses, the driving screen and its
panels, the level manager and the ten levels laid out on the road graph.

    tools/levelgen/levelgen.py            write the scene
    tools/levelgen/levelgen.py --check    exit 1 when the committed scene is not what this writes

Each level is a handful of facts below (where the bus starts, which stops it serves, where it
pays a toll or takes fuel, which messages it passes); everything else follows from them.
"""
import argparse
import copy
import json
import math
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
ASSETS = ROOT / "assets"

# ---------------------------------------------------------------------------------------------
# The road graph

GRAPH = json.loads((ASSETS / "roads" / "city.json").read_text())
NODES = {n["id"]: (float(n["position"][0]), float(n["position"][-1])) for n in GRAPH["nodes"]}


def road_width(a, b):
    for r in GRAPH["roads"]:
        if {r["from"], r["to"]} == {a, b}:
            return float(r.get("width", 4.0 * r.get("lanes", 2)))
    raise SystemExit(f"levelgen: no road from {a} to {b}")


class RoadSpot:
    """A place on the road from node a towards node b, `t` of the way along, driven a -> b."""

    def __init__(self, a, b, t):
        self.width = road_width(a, b)
        (ax, az), (bx, bz) = NODES[a], NODES[b]
        length = math.hypot(bx - ax, bz - az)
        self.dir = ((bx - ax) / length, (bz - az) / length)
        self.centre = (ax + (bx - ax) * t, az + (bz - az) * t)
        self.yaw = math.degrees(math.atan2(self.dir[0], self.dir[1])) % 360

    def right(self):  # left-handed, y up: the right of heading (dx, dz) is (dz, -dx)
        return (self.dir[1], -self.dir[0])

    def at(self, ahead=0.0, right=0.0, y=0.0):
        r = self.right()
        return [round(self.centre[0] + self.dir[0] * ahead + r[0] * right, 2), round(y, 2),
                round(self.centre[1] + self.dir[1] * ahead + r[1] * right, 2)]

    def lane(self):  # centre of the right-hand lane next to the kerb
        return self.width / 2 - 2.0


# ---------------------------------------------------------------------------------------------
# Scene building blocks

def obj(name, position=None, euler=None, scale=None, components=None, children=None,
        active=True, tag=None, template=None):
    o = {"name": name}
    if template:
        o["template"] = template
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if position is not None:
        o["position"] = position
    if euler is not None:
        o["euler"] = euler
    if scale is not None:
        o["scale"] = scale
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def mesh(m, colour, **extra):
    return dict({"class": "MeshRenderer", "mesh": m, "color": colour}, **extra)


def call(target, op, arg=None, component=None):
    a = {"target": target, "op": op}
    if component:
        a["component"] = component
    if arg is not None:
        a["arg"] = arg
    return a


def reward(panel_path, name):
    """A reward button's press: the panel's ShowRewardedAd asks for an ad paying `name`."""
    return call(panel_path, "ShowAd", name, component="ShowRewardedAd")


def rect(anchor, pos, size, pivot=None):
    r = {"class": "RectTransform", "anchorMin": anchor, "anchorMax": anchor,
         "anchoredPosition": pos, "sizeDelta": size}
    if pivot:
        r["pivot"] = pivot
    return r


FILL = {"class": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def label(text, size=26, colour="#ffffff", name="Label"):
    return obj(name, components=[dict(FILL), {"class": "Text", "text": text, "fontSize": size,
                                              "alignment": "MiddleCenter", "color": colour}])


def button(name, anchor, pos, size, text, actions, colour="#2d6cdf", active=True, text_size=24):
    return obj(name, components=[rect(anchor, pos, size), {"class": "Image", "color": colour},
                                 {"class": "Button", "onClick": actions}],
               children=[label(text, text_size)], active=active)


def icon(sprite, size):
    """A symbol drawn by the game (platform/media/icon_textures.h) in the middle of a button."""
    return obj("Icon", components=[rect([0.5, 0.5], [0, 0], [size, size]),
                                   {"class": "Image", "sprite": sprite, "raycastTarget": False,
                                    "preserveAspect": True}])


def icon_button(name, anchor, pos, size, sprite, actions, colour="#2d6cdf", active=True):
    return obj(name, components=[rect(anchor, pos, size), {"class": "Image", "color": colour},
                                 {"class": "Button", "onClick": actions}],
               children=[icon(sprite, round(min(size) * 0.6))], active=active)


def message(name, text, colour="#1d2a33e0", pos=(0, 170), size=(760, 70), active=False,
            text_size=30):
    return obj(name, components=[rect([0.5, 0.5], list(pos), list(size)),
                                 {"class": "Image", "color": colour}],
               children=[label(text, text_size)], active=active)


def sound(name, clip="click", volume=0.8, loop=False, active=False):
    return obj(name, components=[{"class": "AudioSource", "clip": clip, "volume": volume,
                                  "loop": loop}], active=active)


def trigger(name, tag, position, yaw, size):
    return obj(name, position=position, euler=[0, yaw, 0], tag=tag,
               components=[{"class": "BoxCollider", "size": size, "isTrigger": True}])


PERSON_COLOURS = ["#d9534f", "#3c78d8", "#f0ad4e", "#5cb85c", "#8e6bbf", "#e377c2", "#17becf"]


def person(name, position, yaw=0.0, colour=0, active=True, components=None):
    """A low-poly person: legs, body, head; 1.75 m tall, facing +z."""
    c = PERSON_COLOURS[colour % len(PERSON_COLOURS)]
    return obj(name, position=position, euler=[0, yaw, 0], active=active,
               components=components, children=[
                   obj("Legs", position=[0, 0.45, 0], scale=[0.34, 0.45, 0.22],
                       components=[mesh("cube", "#2f3640")]),
                   obj("Body", position=[0, 1.15, 0], scale=[0.46, 0.6, 0.28],
                       components=[mesh("cube", c)]),
                   obj("Head", position=[0, 1.6, 0], scale=[0.28, 0.28, 0.28],
                       components=[mesh("sphere", "#e8c4a0")]),
                   # A soft blob on the ground (the plane is 10 m across).
                   obj("Shadow", position=[0, 0.02, 0], scale=[0.07, 1, 0.07],
                       components=[mesh("plane", "#00000040")])])


def walker(name, points, colour, active=False, speed=1.3, path=None):
    """A person who walks from the moment it is shown: along the children of the object at
    `path` (points that move with their parent, such as a bus), else along world `points`."""
    follower = {"class": "PathFollower", "speed": speed, "faceAlongPath": True}
    if path:
        follower["path"] = path
    else:
        follower["points"] = points
    return person(name, points[0], colour=colour, active=active, components=[follower])


def path_points(name, points):
    """An object whose children are the points of a walk, in order."""
    return obj(name, children=[obj(f"P{k}", position=p) for k, p in enumerate(points)])


# ---------------------------------------------------------------------------------------------
# The buses: the garage's three models with their physics, controller and level-play parts

BUS_MODELS = [
    # model file, body physics and controller (measured in the vehicle tests)
    ("city", {"mass": 11500, "size": [2.55, 2.5, 12.0]},
     {"maxEngineTorque": 1100, "topSpeed": 80, "reverseTopSpeed": 15, "maxSteerAngle": 36,
      "finalDriveRatio": 4.6, "brakeTorque": 9000}),
    ("midi", {"mass": 7800, "size": [2.4, 2.4, 9.0]},
     {"maxEngineTorque": 850, "topSpeed": 90, "reverseTopSpeed": 18, "maxSteerAngle": 40,
      "finalDriveRatio": 4.6, "brakeTorque": 10000}),
    ("coach", {"mass": 15500, "size": [2.55, 2.8, 13.5]},
     {"maxEngineTorque": 1400, "topSpeed": 100, "reverseTopSpeed": 12, "maxSteerAngle": 33,
      "finalDriveRatio": 3.5, "brakeTorque": 8300}),
]


def bus_parts(model, length):
    """The bus's own look: the model file of assets/buses when there is one, else plain parts."""
    f = ASSETS / "buses" / f"{model}.json"
    if f.exists():
        return copy.deepcopy(json.loads(f.read_text())["children"])
    half = length / 2
    parts = [obj("Body", position=[0, 1.75, 0], scale=[2.5, 2.6, length],
                 components=[mesh("cube", "#f2f2f2")]),
             obj("Door", position=[1.26, 1.3, half - 1.0], scale=[0.05, 2.1, 1.1],
                 components=[mesh("cube", "#7fa7c9")])]
    for n, x, z in [("WheelFL", -1.05, half - 2.2), ("WheelFR", 1.05, half - 2.2),
                    ("WheelRL", -1.05, -half + 3.0), ("WheelRR", 1.05, -half + 3.0)]:
        parts.append(obj(n, position=[x, 0.5, z], scale=[0.3, 1, 1],
                         components=[mesh("cylinder", "#222222")]))
    for n, x in [("IndicatorL", -1.13), ("IndicatorR", 1.13)]:
        parts.append(obj(n, position=[x, 0.8, half], scale=[0.15, 0.1, 0.05],
                         components=[mesh("cube", "#ffb000")]))
    return parts


def find(children, name):
    for c in children:
        if c["name"] == name:
            return c
    return None


def bus(index):
    model, body, controller = BUS_MODELS[index]
    n = f"Bus{index}"
    length = body["size"][2]
    half = length / 2
    parts = bus_parts(model, length)
    door = find(parts, "Door")
    door_z = door["position"][2] if door else half - 1.0
    door.setdefault("components", []).append(
        {"class": "Animator", "enabled": False, "controller": "BusDoor"})
    for side in ("L", "R"):
        lamp = find(parts, "Indicator" + side)
        if lamp:
            lamp["active"] = False
            lamp.setdefault("components", []).append(
                {"class": "Animation", "clip": "IndicatorBlink", "clips": ["IndicatorBlink"],
                 "playAutomatically": True})
    # The three passengers in their four states, placed by the door (+x is the kerb side).
    kerb = [[2.6 + 0.9 * k, 0, door_z - 1.2 - 1.1 * k] for k in range(3)]
    display = [person(f"Waiting{k}", kerb[k], yaw=270, colour=k, active=False) for k in range(3)]
    p = f"{n}/Passengers/"
    walk_in = [[kerb[k], [2.0, 0, door_z], [0.6, 0.3, door_z]] for k in range(3)]
    walk_out = [[[0.6, 0.3, door_z], [2.4, 0, door_z], [4.5, 0, door_z - 3 - 2 * k],
                 [5.5, 0, door_z - 12 - 3 * k]] for k in range(3)]
    paths = [path_points(f"WalkIn{k}", walk_in[k]) for k in range(3)] + \
        [path_points(f"WalkOut{k}", walk_out[k]) for k in range(3)]
    moving = [walker(f"Walking{k}", walk_in[k], k, path=p + f"WalkIn{k}") for k in range(3)]
    seated = [person(f"Seated{k}", [(-0.6 if k % 2 else 0.6), 0.45, door_z - 2.5 - 1.6 * k],
                     colour=k, active=False) for k in range(3)]
    leaving = [walker(f"Leaving{k}", walk_out[k], k, path=p + f"WalkOut{k}") for k in range(3)]
    children = [
        obj("Model", children=parts),                                   # 0
        sound("EngineSound", "engine", 0.5, loop=True, active=True),     # 1
        # Every layer but the street detail (9: trees, street lights, benches, signs).
        obj("MinimapCamera", position=[0, 150, 0], euler=[90, 0, 0],     # 2
            components=[{"class": "Camera", "orthographic": True, "orthographicSize": 70,
                         "clearFlags": "SolidColor", "backgroundColor": "#7d9a6b",
                         "cullingMask": ~(1 << 9)}]),
        obj("CameraRig", components=[                                   # 3
            {"class": "Animator", "enabled": False,
             "states": ["camerrortate", "camerrortate revers"]}], children=[
            obj("Camera", position=[0, 4.5, -12], euler=[12, 0, 0], active=False,
                components=[{"class": "Camera", "fieldOfView": 55, "depth": 2,
                             "farClipPlane": 600}])]),
        # The fifth child: the "bus stopping" sign lit at the stops.
        obj("StopSign", position=[0, 3.1, -half - 0.05], scale=[1.2, 0.35, 0.05], active=False,
            components=[mesh("cube", "#e8442e")]),                          # 4
        obj("Passengers", children=display + moving + seated + leaving + paths),
    ]
    player = {
        "class": "Player",
        "Door": f"{n}/Model/Door", "camera1": f"{n}/CameraRig",
        "Gate": [f"Levels/Level{GATE_OWNER[g]}/TollGate/Gate/Barrier{g}" if g in GATE_OWNER
                 else "Levels/Level0/TollGate/Gate/Barrier0" for g in range(8)],
        "fade": "Canvas/Fade", "controls": "Canvas/Controls", "cam": f"{n}/CameraRig/Camera",
        "rcccam": "DrivingCamera", "fuelpanel": "Canvas/FuelPanel",
        "fuelimage": "Canvas/FuelGauge", "cammmm": "DrivingCamera",
        "PARTICALS": "Canvas/Messages/Rings",
        "picksound": "Sounds/Welcome", "thhanksound": "Sounds/Thanks",
        "depatursound": "Sounds/Departure", "dropsound": "Sounds/Drop",
        "loadsound": "Sounds/Load", "doorsound": "Sounds/Door",
        "license": "Canvas/Messages/Toll", "license1": "Canvas/Messages/TollPaid",
        "fuel2": "Canvas/Messages/FuelLow", "carefull": "Canvas/Messages/Careful",
        "wrongway": "Canvas/Messages/WrongWay", "service": "Canvas/Messages/Service",
        "emoji": "Canvas/Messages/Emoji", "busphunchay": "Canvas/Messages/Going",
        "secondarystartpos": [f"Levels/Level{L}/PickPose" for L in range(10)],
        "secodaryendpos": [f"Levels/Level{L}/DropPose" for L in range(10)],
        "MovingMen": [p + f"Walking{k}" for k in range(3)],
        "DisplayMen": [p + f"Waiting{k}" for k in range(3)],
        "sittingmen": [p + f"Seated{k}" for k in range(3)],
        "dropmen": [p + f"Leaving{k}" for k in range(3)],
        "Busstopmen": [f"Levels/Level{L}/StopPeople" for L in range(10)],
        "doorbuttons": ["Canvas/OpenDoor", "Canvas/CloseDoor"],
        "pasy": [f"Canvas/Messages/Boarding{v}" for v in range(5)],
        "drunk": [f"Canvas/Messages/Drunk{v}" for v in range(3)],
        "reached": [f"Canvas/Messages/Reached{v}" for v in range(2)],
        "goes": [f"Canvas/Messages/Centre{v}" for v in range(2)],
        "check": True, "drive": True,
    }
    components = [
        {"class": "Rigidbody", "mass": body["mass"], "drag": 0.01, "angularDrag": 0.5},
        {"class": "BoxCollider", "center": [0, 1.75, 0], "size": body["size"]},
        dict({"class": "VehicleController", "controls": "Canvas/Controls",
              "engineSound": f"{n}/EngineSound"}, **controller),
        player,
    ]
    return obj(n, active=False, components=components, children=children)


# ---------------------------------------------------------------------------------------------
# The ten levels

# Which level owns each barrier animator of the buses' `Gate` list (the toll table).
GATE_OWNER = {1: 5, 2: 7, 3: 7, 4: 8, 5: 8, 7: 4}

LEVELS = [
    # start, pick stop, drop stop (None: no stop), gate road spot, fuel, warnings
    {"start": ("J02", "J12", 0.15), "pick": ("J12", "J22", 0.5), "drop": None,
     "gate": ("J02", "J12", 0.6), "city_stop": True, "warnings": ["welcom"]},
    {"start": ("J03", "J13", 0.15), "pick": None, "drop": ("J13", "J23", 0.5),
     "warnings": ["emoji"]},
    {"start": ("J30", "J31", 0.15), "pick": ("J31", "J32", 0.5), "drop": ("J33", "J34", 0.5),
     "warnings": ["going", "Center"]},
    {"start": ("J10", "J11", 0.15), "pick": ("J11", "J12", 0.5), "drop": ("J42", "H1", 0.45),
     "fuel": ("J42", "H1", 0.24), "warnings": ["fuels", "Center"]},
    {"start": ("J40", "J41", 0.15), "pick": ("J41", "J42", 0.5), "drop": ("J43", "J44", 0.5),
     "gate": ("J42", "J43", 0.55), "warnings": ["welcom"]},
    {"start": ("J00", "J01", 0.15), "pick": ("J01", "J02", 0.5), "drop": ("J03", "J04", 0.5),
     "gate": ("J02", "J03", 0.45), "warnings": ["emoji"]},
    {"start": ("J01", "J11", 0.15), "pick": ("J11", "J21", 0.5), "drop": ("J42", "H1", 0.45),
     "fuel": ("J42", "H1", 0.24), "warnings": ["fuels", "going"]},
    {"start": ("J14", "J24", 0.15), "pick": ("J24", "J34", 0.5), "drop": ("J44", "H5", 0.5),
     "gate": ("J34", "J44", 0.45), "warnings": ["Center"]},
    {"start": ("J12", "J13", 0.15), "pick": ("J13", "J14", 0.5), "drop": ("J24", "J34", 0.5),
     "gate": ("J14", "J24", 0.45), "warnings": ["going"]},
    {"start": ("J30", "J40", 0.15), "pick": ("J40", "J41", 0.5), "drop": ("J41", "J31", 0.5),
     "fuel": None, "warnings": ["emoji", "welcom"]},
]

# Levels that pay a toll, and the barriers their gate lifts (none for level 0: a booth only).
TOLL_BARRIERS = {0: [], 4: [7], 5: [1], 7: [2, 3], 8: [4, 5]}


def pose(name, spot, ahead=0.0, right=None):
    r = spot.lane() if right is None else right
    return obj(name, position=spot.at(ahead, r), euler=[0, round(spot.yaw, 2), 0])


def stop(name, spot, people_colour, shelter=True):
    """A bus stop on the right-hand kerb with people waiting, and the zone just before it."""
    kerb = spot.width / 2 + 2.4
    parts = []
    if shelter:
        parts.append(obj(name, template="bus_stop", position=spot.at(0, kerb, 0.15),
                         euler=[0, round((spot.yaw + 270) % 360, 2), 0]))
    return parts


def stop_people(spot, seed):
    kerb = spot.width / 2 + 1.2
    return obj("StopPeople", children=[
        person(f"Person{k}", spot.at(-3.0 + 1.6 * k, kerb + 0.4 * (k % 2), 0.15),
               yaw=(spot.yaw + 270 + 20 * (k - 1)) % 360, colour=seed + k) for k in range(4)])


def gate(level, spot):
    """A toll point: a booth on the kerb, the level's barrier arms across the road, the zone."""
    children = [obj("Booth", template="toll_booth", position=spot.at(0, spot.width / 2 + 1.5),
                    euler=[0, round(spot.yaw, 2), 0]),
                trigger("GateZone", "Gate", spot.at(-6, 0, 1.2), round(spot.yaw, 2),
                        [spot.width, 2.4, 2.0])]
    barriers = TOLL_BARRIERS.get(level, [])
    arms = []
    for k, g in enumerate(barriers):
        # One arm spans the road; a pair meets in the middle.
        if len(barriers) == 1:
            at, yaw = spot.at(0, spot.width / 2 + 0.3), (spot.yaw + 270) % 360
        else:
            side = 1 if k == 0 else -1
            at, yaw = spot.at(0, side * (spot.width / 2 + 0.3)), (spot.yaw + 270 + 180 * k) % 360
        arms.append(obj(f"Barrier{g}", template="barrier", position=at,
                        euler=[0, round(yaw, 2), 0],
                        scale=[1, 1, spot.width / 3.9 / (1 if len(barriers) == 1 else 2)]))
    if level == 0:  # the barrier list needs an entry 0; level 0's booth lifts nothing
        arms.append(obj("Barrier0", components=[
            {"class": "Animator", "enabled": False, "states": ["BarrierLift"]}]))
    children.append(obj("Gate", children=arms))
    # People queueing at the booth walk off when the first bus pays.
    children.append(obj("Queue", children=[
        person(f"Person{k}", spot.at(-2 + 1.4 * k, spot.width / 2 + 3.2, 0.15),
               yaw=(spot.yaw + 270) % 360, colour=5 + k) for k in range(2)]))
    sign = obj("TollSign", position=spot.at(-14, spot.width / 2 + 1.0, 0), children=[
        obj("Pole", position=[0, 1.6, 0], scale=[0.12, 1.6, 0.12],
            components=[mesh("cylinder", "#9aa0a6")]),
        obj("Board", position=[0, 3.4, 0], euler=[0, round(spot.yaw, 2), 0],
            scale=[1.6, 0.8, 0.08], components=[mesh("cube", "#1f5fbf")])])
    children.append(sign)
    return obj("TollGate", children=children)


def bus_pumps(spot):
    """The station's pumps for buses and lorries, on the forecourt's kerb: the bus that stops in
    the fuel zone stands beside them, under the edge of their canopy."""
    green, grey = "#2e9d5b", "#d9dde2"
    parts = [obj(f"Pump{k + 1}", template="fuel_pump", position=[0, 0, z])
             for k, z in enumerate((-3.0, 3.0))]
    parts += [obj(f"Post{k + 1}", position=[0.4, 2.9, z], scale=[0.35, 5.8, 0.35],
                  components=[mesh("cube", grey), {"class": "BoxCollider", "size": [1, 1, 1]}])
              for k, z in enumerate((-5.6, 5.6))]
    parts.append(obj("Roof", position=[0.4, 6.0, 0], scale=[3.4, 0.45, 13],
                     components=[mesh("cube", "#f4f4f0")]))
    parts.append(obj("RoofBand", position=[0.4, 6.0, 0], scale=[3.45, 0.25, 13.05],
                     components=[mesh("cube", green)]))
    # Bus centred on the pumps when its front stops in the zone.
    return obj("BusPumps", position=spot.at(-6, spot.width / 2 + 1.3),
               euler=[0, round(spot.yaw, 2), 0], children=parts)


def warning_zone(tag, spot, k):
    return trigger(f"{tag}Zone{k}", tag, spot.at(0, 0, 1.2), round(spot.yaw, 2),
                   [spot.width + 6, 2.4, 2.0])


def level(L, settings):
    start = RoadSpot(*settings["start"])
    children = [pose("Start", start, right=0)]
    first = RoadSpot(*(settings["pick"] or settings["drop"]))
    pick = RoadSpot(*settings["pick"]) if settings["pick"] else None
    drop = RoadSpot(*settings["drop"]) if settings["drop"] else None
    # Poses and route points; a level without one of the stops keeps a pose all the same
    # (every level list is full).
    for name, s in (("PickPose", pick or first), ("DropPose", drop or first)):
        children.append(pose(name, s))
    children.append(pose("FirstDestination", first, ahead=2, right=0))
    children.append(pose("SecondDestination", drop or first, ahead=2, right=0))
    if pick:
        children += stop("PickStop", pick, L, shelter=not settings.get("city_stop"))
        children.append(trigger("PickZone", "Pick", pick.at(-12, 0, 1.2), round(pick.yaw, 2),
                                [pick.width + 6, 2.4, 2.0]))
    if drop:
        children += stop("DropStop", drop, L + 3)
        children.append(trigger("DropZone", "Drop", drop.at(-12, 0, 1.2), round(drop.yaw, 2),
                                [drop.width + 6, 2.4, 2.0]))
    children.append(stop_people(pick or first, L))
    if "gate" in settings:
        children.append(gate(L, RoadSpot(*settings["gate"])))
    if settings.get("fuel"):
        f = RoadSpot(*settings["fuel"])
        children.append(trigger("FuelZone", "fill", f.at(0, 0, 1.2), round(f.yaw, 2),
                                [f.width, 2.4, 2.0]))
        children.append(bus_pumps(f))
    # Messages along the way: between the start and the first stop, then after it.
    for k, tag in enumerate(settings.get("warnings", [])):
        if tag == "fuels" and settings.get("fuel"):
            children.append(warning_zone(tag, RoadSpot(settings["fuel"][0], settings["fuel"][1],
                                                      max(0.05, settings["fuel"][2] - 0.12)), k))
        elif tag == "Center":
            children.append(trigger(f"CenterZone{k}", "Center", [0, 1.2, 0], 0, [16, 2.4, 16]))
        else:
            s = RoadSpot(settings["start"][0], settings["start"][1], min(settings["start"][2] + 0.3 + 0.2 * k, 0.9))
            children.append(warning_zone(tag, s, k))
    # The rings that light up along the way once the passengers are aboard.
    if pick and drop:
        rings = []
        for r in range(3, 11):
            # Four after the pick-up stop, four on the way into the drop stop's street.
            s = RoadSpot(settings["drop"][0], settings["drop"][1], 0.16 + 0.045 * (r - 7)) if r > 6 else \
                RoadSpot(settings["pick"][0], settings["pick"][1], 0.62 + 0.08 * (r - 3))
            rings.append(obj(f"Ring{r}", position=s.at(0, 0, 2.6), euler=[0, round(s.yaw, 2), 0],
                             tag="ring", active=False, components=[
                                 {"class": "BoxCollider", "size": [s.width, 4, 0.6],
                                  "isTrigger": True}], children=[
                                 obj("Hoop", scale=[3.2, 3.2, 0.25],
                                     components=[mesh("cylinder", "#ffd23f80")])]))
        children.append(obj("Rings", children=rings))
    handler = {"class": "Enable_Disable_Handler", "onEnable": []}
    if L != 0:  # only level 0 opens with its introduction
        handler["onEnable"].append(call("CutScene_L1", "SetActive", False))
    if L == 1:  # level 1 begins with the passengers aboard
        for b in range(3):
            for k in range(3):
                handler["onEnable"].append(call(f"Bus{b}/Passengers/Seated{k}", "SetActive", True))
    comps = [handler] if handler["onEnable"] else None
    return obj(f"Level{L}", active=False, components=comps, children=children)


def cut_scene():
    """Level 0's introduction: a camera on the first stop, a door that opens, a man walking."""
    s = RoadSpot("J12", "J22", 0.5)
    door_at = s.at(6, s.width / 2 + 9.5)
    return obj("CutScene_L1", children=[
        obj("Camera", position=s.at(-22, -2, 5.5), euler=[12, round(s.yaw + 25, 2), 0],
            components=[{"class": "Camera", "fieldOfView": 50, "depth": 1, "farClipPlane": 500}]),
        obj("House", position=s.at(6, s.width / 2 + 11, 0), euler=[0, round(s.yaw, 2), 0],
            children=[obj("Wall", position=[0, 3, 0], scale=[8, 6, 3],
                          components=[mesh("cube", "#e9d8a6")])]),
        obj("Door", position=door_at, euler=[0, round(s.yaw, 2), 0], components=[
            {"class": "Animator", "enabled": False, "states": ["CutSceneDoor"]}], children=[
            obj("Leaf", position=[0, 1.1, 0], scale=[1.2, 2.2, 0.1],
                components=[mesh("cube", "#8a5a3c")])]),
        walker("Walker", [door_at, s.at(6, s.width / 2 + 4), s.at(0, s.width / 2 + 1.5, 0.15)],
               4, active=True, speed=1.2),
    ])


# ---------------------------------------------------------------------------------------------
# The driving screen

def driving_controls():
    """The three control sets, the gear lever and the bus's buttons, shown by the start."""
    left, right = [0, 0], [1, 0]
    touch = obj("TouchSet", components=[dict(FILL)], children=[
        obj(n, components=[rect(left if n in ("Left", "Right") else right, pos, size),
                           {"class": "Image", "color": col}, {"class": "Button"},
                           {"class": "DriveButton", "action": n}],
            children=[icon(t, 80) if t.startswith("icon_") else label(t, 26)])
        for n, pos, size, col, t in [
            ("Left", [110, 120], [150, 150], "#2d6cdf", "icon_left"),
            ("Right", [290, 120], [150, 150], "#2d6cdf", "icon_right"),
            ("Brake", [-270, 110], [130, 150], "#b83232", "BRAKE"),
            ("Accelerate", [-100, 140], [130, 210], "#2f9e44", "GAS")]])
    pedals = lambda: [
        obj(n, components=[rect(right, pos, size), {"class": "Image", "color": col},
                           {"class": "Button"}, {"class": "Pedal", "action": n}],
            children=[label(t, 26)])
        for n, pos, size, col, t in [("Brake", [-270, 110], [130, 150], "#b83232", "BRAKE"),
                                     ("Accelerate", [-100, 140], [130, 210], "#2f9e44", "GAS")]]
    gm = "GameManager"
    wheel = obj("WheelSet", active=False, components=[dict(FILL)], children=[
        obj("Wheel", components=[rect(left, [200, 200], [320, 320]),
                                 {"class": "Image", "color": "#33363d"},
                                 {"class": "SteeringWheel",
                                  "knob": "Canvas/Controls/WheelSet/Wheel/Knob",
                                  "knobRadius": 130, "maximumSteeringAngle": 180,
                                  "onReleased": [call(gm, "off")],
                                  "onTurnedRight": [call(gm, "rightindicator")],
                                  "onTurnedLeft": [call(gm, "leftindicator")]}], children=[
            obj("Hub", components=[rect([0.5, 0.5], [0, 0], [90, 90]),
                                   {"class": "Image", "color": "#55595f"}]),
            obj("Knob", components=[rect([0.5, 0.5], [0, 130], [46, 46]),
                                    {"class": "Image", "color": "#f2c14e"}])])] + pedals())
    tilt = obj("TiltSet", active=False, components=[dict(FILL)], children=[
        obj("Tilt", components=[rect([0.5, 1], [0, -215], [420, 36]),
                                {"class": "Image", "color": "#33363d"},
                                {"class": "TiltSteering",
                                 "indicator": "Canvas/Controls/TiltSet/Tilt/Indicator",
                                 "indicatorTravel": 190, "neutralZone": 4,
                                 "fullTiltAngle": 25}], children=[
            obj("Indicator", components=[rect([0.5, 0.5], [0, 0], [40, 48]),
                                         {"class": "Image", "color": "#f2c14e"}])]),
        button("Calibrate", [0.5, 1], [0, -270], [180, 56], "CALIBRATE",
               [call("Canvas/Controls/TiltSet/Tilt", "Calibrate")])] + pedals())
    lever = obj("GearLever", components=[
        rect(right, [-420, 150], [70, 220]), {"class": "Image", "color": "#22252b"},
        {"class": "GearLever", "handle": "Canvas/Controls/GearLever/Handle", "travel": 180,
         "onReverse": [call("ReverseSound", "SetActive", True)],
         "onForward": [call("ReverseSound", "SetActive", False)]}], children=[
        obj("Handle", components=[rect([0.5, 0.5], [0, 90], [80, 40]),
                                  {"class": "Image", "color": "#d9d9d9"}])])
    # The bus's own buttons in two rows along the top, clear of the steering controls below.
    top = [0, 1]
    row = lambda k: [240 + 115 * k, -35]
    row2 = lambda k: [240 + 115 * k, -95]
    size = [105, 50]
    panel = [
        button("SeatBelt", top, row(0), size, "BELT", [call(gm, "seatbelt")]),
        button("LeftIndicator", top, row(1), size, "<<", [call(gm, "leftindicator")],
               colour="#c98a00"),
        button("RightIndicator", top, row(2), size, ">>", [call(gm, "rightindicator")],
               colour="#c98a00"),
        button("IndicatorsOff", top, row(3), size, "OFF", [call(gm, "off")], colour="#55595f"),
        obj("Hazard", components=[rect(top, row(4), size), {"class": "Image", "color": "#d63b3b"},
                                  {"class": "EventTrigger",
                                   "pointerDown": [call(gm, "hazardpressed")],
                                   "pointerUp": [call(gm, "hazardrelease")]}],
            children=[label("HAZARD", 20)]),
        button("DoorSound", top, row2(0), size, "DING", [call(gm, "dooropen")],
               colour="#55595f"),
        button("Music", top, row2(1), size, "MUSIC", [call(gm, "bgmusic")], colour="#55595f"),
        # The mode buttons switch the bus's input and the set shown with it.
        button("ModeButtons", top, row2(2), size, "BUTTONS",
               [call(gm, "Touch"), call("Canvas/Controls/TouchSet", "SetActive", True),
                call("Canvas/Controls/WheelSet", "SetActive", False),
                call("Canvas/Controls/TiltSet", "SetActive", False)], colour="#3c4a5c",
               text_size=20),
        button("ModeWheel", top, row2(3), size, "WHEEL",
               [call(gm, "Steering"), call("Canvas/Controls/TouchSet", "SetActive", False),
                call("Canvas/Controls/WheelSet", "SetActive", True),
                call("Canvas/Controls/TiltSet", "SetActive", False)], colour="#3c4a5c"),
        button("ModeTilt", top, row2(4), size, "TILT",
               [call(gm, "Tilt"), call("Canvas/Controls/TouchSet", "SetActive", False),
                call("Canvas/Controls/WheelSet", "SetActive", False),
                call("Canvas/Controls/TiltSet", "SetActive", True)], colour="#3c4a5c"),
    ]
    return obj("Controls", active=False, components=[dict(FILL)],
               children=[touch, wheel, tilt, lever] + panel)


def analytics_events(opened, closed):
    """The panel's analytics events, sent through the scene's FireBaseListener as it opens and
    closes."""
    return {"class": "Enable_Disable_Handler", "onEnable": [call("FireBaseListener", opened)],
            "onDisable": [call("FireBaseListener", closed)]}


def analytics():
    """The scene's analytics reporter, and the level's own started and closed events on the
    scene's start and end."""
    return [obj("FireBaseListener", components=[{"class": "FireBaseListener"}]),
            obj("LevelAnalytics", components=[{
                "class": "Enable_Disable_Handler",
                "start": [call("FireBaseListener", "GamePlay_Scene_Opened")],
                "onDestroy": [call("FireBaseListener", "GamePlay_Scene_Closed")]}])]


def panel(name, title, buttons, colour="#16324fe8", extra=None, active=False, ads=(), events=None):
    children = [obj("Title", components=[rect([0.5, 0.5], [0, 150], [700, 80]),
                                         {"class": "Text", "text": title, "fontSize": 48,
                                          "alignment": "MiddleCenter", "color": "#ffffff"}])]
    children += extra or []
    for k, (n, text, actions) in enumerate(buttons):
        x = (k - (len(buttons) - 1) / 2) * 250
        children.append(button(n, [0.5, 0.5], [x, -140], [220, 80], text, actions))
    return obj(name, active=active, components=[
        dict(FILL), {"class": "Image", "color": "#00000099"}] + [{"class": a} for a in ads] +
               (events or []), children=[
        obj("Frame", components=[rect([0.5, 0.5], [0, 0], [860, 480]),
                                 {"class": "Image", "color": colour}], children=children)])


def canvas():
    gm = "GameManager"
    total = lambda n: obj(n, components=[rect([0.5, 0.5], [24, 40], [600, 70]),
                                         {"class": "Text", "text": "0", "fontSize": 52,
                                          "alignment": "MiddleCenter", "color": "#ffd23f"}],
                          children=[obj("Coin", components=[
                              rect([0.5, 0.5], [-112, 0], [50, 50]),
                              {"class": "Image", "sprite": "coin", "color": "#ffffff",
                               "raycastTarget": False, "preserveAspect": True}])])
    messages = [
        message("Toll", "TOLL GATE: PAY 50 COINS"), message("TollPaid", "THANK YOU, DRIVE ON"),
        message("FuelLow", "FUEL LOW: FUEL STATION AHEAD"),
        message("Careful", "DRIVE CAREFULLY!", colour="#b83232e0"),
        message("WrongWay", "WRONG WAY: PICK UP THE PASSENGERS FIRST", colour="#b83232e0"),
        message("Service", "PASSENGERS BOARDING, PLEASE WAIT"),
        message("Emoji", ":)", size=(120, 120), pos=(0, 200), text_size=60),
        message("Going", "ON THE WAY!"),
        message("Rings", "CHECKPOINT!", colour="#ffd23fd0"),
    ]
    messages += [message(f"Boarding{v}", t) for v, t in enumerate(
        ["WELCOME ABOARD!", "PASSENGERS BOARDING", "MIND THE STEP!", "ALL ABOARD!",
         "TICKETS PLEASE!"])]
    messages += [message(f"Drunk{v}", t, colour="#b83232e0") for v, t in enumerate(
        ["WATCH OUT!", "HEY, CAREFUL!", "OUCH!"])]
    messages += [message(f"Reached{v}", t) for v, t in enumerate(
        ["DESTINATION REACHED", "WE HAVE ARRIVED"])]
    messages += [message(f"Centre{v}", t) for v, t in enumerate(["CITY CENTRE", "DOWNTOWN"])]
    top = [0.5, 1]
    return obj("Canvas", components=[
        {"class": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingOrder": 5},
        {"class": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
         "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}], children=[
        obj("LevelLabel", components=[rect([0, 1], [90, -30], [160, 44]),
                                      {"class": "Image", "color": "#16324fd0"}], children=[
            obj("Number", components=[dict(FILL), {"class": "Text", "text": "1", "fontSize": 28,
                                                   "alignment": "MiddleCenter",
                                                   "color": "#ffffff"}])]),
        obj("Minimap", components=[rect([1, 1], [-150, -150], [256, 256]),
                                   {"class": "MinimapDisplay", "northUp": False}]),
        obj("FuelGauge", components=[rect([1, 1], [-150, -300], [200, 24]),
                                     {"class": "Image", "color": "#2f9e44"}],
            children=[label("FUEL", 18)]),
        icon_button("Pause", [1, 1], [-330, -40], [90, 60], "icon_pause", [call(gm, "pause")],
                    colour="#16324fd0"),
        button("SwitchCamera", [1, 1], [-430, -40], [90, 60], "CAM",
               [call("DrivingCamera", "SwitchCamera")], colour="#16324fd0"),
        driving_controls(),
        obj("Messages", components=[dict(FILL)], children=messages),
        obj("CoinIndicator", active=False, components=[rect(top, [0, -40], [220, 56]),
                                                       {"class": "Image", "color": "#ffd23f"}],
            children=[label("-50 COINS", 26, "#1d2a33")]),
        obj("Briefing", active=False, components=[rect([0.5, 0.5], [0, 60], [900, 220]),
                                                  {"class": "Image", "color": "#16324fe8"}],
            children=[obj("Mission", components=[
                rect([0.5, 0.5], [0, 30], [860, 140]),
                {"class": "Text", "text": "", "fontSize": 30, "alignment": "MiddleCenter",
                 "color": "#ffffff"}])]),
        # The start button starts the engine and puts the briefing away.
        button("StartButton", [0.5, 0.5], [0, -110], [260, 80], "START ENGINE",
               [call(gm, "startbutton"), call("Canvas/Briefing", "SetActive", False),
                call("Canvas/StartButton", "SetActive", False)], colour="#2f9e44",
               active=False),
        obj("WatchSkip", active=False, components=[
            rect([1, 0], [-150, 60], [240, 70]), {"class": "Image", "color": "#6b4fbb"},
            {"class": "Button", "onClick": [reward("Canvas/WatchSkip", "SkipLevelCutScene")]},
            {"class": "ShowRewardedAd"}], children=[label("SKIP INTRO (AD)", 22)]),
        # Each door button hides itself once pressed.
        button("OpenDoor", [0.5, 0], [-130, 90], [220, 80], "OPEN DOOR",
               [call(gm, "d1"), call("Canvas/OpenDoor", "SetActive", False)],
               colour="#2f9e44", active=False),
        button("CloseDoor", [0.5, 0], [130, 90], [220, 80], "CLOSE DOOR",
               [call(gm, "d2"), call("Canvas/CloseDoor", "SetActive", False)],
               colour="#b83232", active=False),
        obj("EngineStarted", active=False, components=[rect([0.5, 0], [0, 175], [220, 40]),
                                                       {"class": "Image", "color": "#2f9e44"}],
            children=[label("ENGINE ON", 24)]),
        obj("Belt", active=False, components=[rect([0.5, 0.5], [0, 0], [300, 80]),
                                              {"class": "Image", "color": "#3c4a5c"}],
            children=[label("SEAT BELT ON", 28)]),
        obj("MusicOff", active=False, components=[rect([1, 1], [-530, -40], [90, 60]),
                                                  {"class": "Image", "color": "#55595f"}],
            children=[label("MUTE", 22)]),
        panel("FuelPanel", "FUEL STATION", [
            ("Fill", "FILL UP", [call(gm, "rewardedfill"),
                                 call("Canvas/Controls", "SetActive", True),
                                 call("Canvas/FuelGauge", "SetActive", True),
                                 call("Canvas/FuelPanel", "SetActive", False)])]),
        panel("PausePanel", "PAUSED", [
            ("Resume", "RESUME", [call(gm, "resume")]), ("Restart", "RESTART", [call(gm, "restart")]),
            ("Menu", "MENU", [call(gm, "MainMenu")])], ads=["ShowMediumRectangle"],
              events=[analytics_events("Pause_Panel_Opened", "Pause_Panel_Closed")]),
        panel("CompletePanel", "LEVEL COMPLETE", [
            ("Menu", "MENU", [call(gm, "MainMenu")]), ("Restart", "RESTART", [call(gm, "restart")]),
            ("Next", "NEXT", [call(gm, "Next")])], extra=[total("Coins")],
              ads=["Show_Admob_InterstitialAd"],
              events=[analytics_events("LevelComplete_Panel_Opened", "LevelComplete_Panel_Closed")]),
        panel("FailedPanel", "LEVEL FAILED", [
            ("Menu", "MENU", [call(gm, "MainMenu")]), ("Restart", "RESTART", [call(gm, "restart")]),
            ("Skip", "SKIP LEVEL (AD)", [reward("Canvas/FailedPanel", "SkipLevel")])],
              extra=[total("Coins")], ads=["Show_Admob_InterstitialAd", "ShowRewardedAd"],
              events=[analytics_events("LevelFailed_Panel_Opened", "LevelFailed_Panel_Closed")]),
        panel("VictoryPanel", "WELL DRIVEN!", [
            ("Reward", "BONUS +1000 (AD)", [reward("Canvas/VictoryPanel", "DoubleRwrd")])],
              colour="#2f6b3ae8", extra=[total("Coins")], ads=["ShowRewardedAd"]),
        panel("GameEndPanel", "ALL LEVELS DONE!", [("Menu", "MENU", [call(gm, "MainMenu")])],
              colour="#6b4fbbe8"),
        obj("Fade", active=False, components=[dict(FILL), {"class": "Image", "color": "#000000"}]),
    ])


def sounds():
    return obj("Sounds", children=[
        obj("Load", active=False, components=[
            {"class": "AudioSource", "clip": "click", "volume": 0.6},
            # The three who board step up to the kerb as the bus pulls in.
            {"class": "Enable_Disable_Handler", "onEnable": [
                call(f"Bus{b}/Passengers/Waiting{k}", "SetActive", True)
                for b in range(3) for k in range(3)]}]),
        sound("Welcome"), sound("Thanks"), sound("Departure"), sound("Drop"), sound("Door"),
        obj("Background", components=[{"class": "AudioSource", "clip": "ambience",
                                       "volume": 0.4, "loop": True}]),
        obj("Music", components=[{"class": "AudioSource", "clip": "music", "volume": 0.35,
                                  "loop": True}]),
    ])


def game_manager():
    g = {
        "class": "Gamemanager",
        "levels": [f"Levels/Level{L}" for L in range(10)],
        "player": [f"Bus{b}" for b in range(3)],
        "Pos": [f"Levels/Level{L}/Start" for L in range(10)],
        "panel": ["Canvas/PausePanel", "Canvas/CompletePanel", "Canvas/FailedPanel"],
        # Right lamps are 0, 2, 4 and left lamps 1, 3, 5: each bus's pair.
        "lights": [f"Bus{b}/Model/Indicator{s}" for b in range(3) for s in ("R", "L")],
        "endpoints": [f"Levels/Level{L}/FirstDestination" for L in range(10)],
        "startpoint": [f"Bus{b}" for b in range(3)],
        "ednpositions": [f"Levels/Level{L}/SecondDestination" for L in range(10)],
        "levelno": "Canvas/LevelLabel/Number",
        "totalcash": "Canvas/CompletePanel/Frame/Coins",
        "totalcash1": "Canvas/FailedPanel/Frame/Coins",
        "instex": "Canvas/Briefing/Mission", "inspanel": "Canvas/Briefing",
        "startbuton": "Canvas/StartButton", "rcccam": "DrivingCamera",
        "touch": "Canvas/Controls/TiltSet", "tilt": "Canvas/Controls/WheelSet",
        "steering": "Canvas/Controls/TouchSet", "RCCAN": "Canvas",
        "bgsound": "Sounds/Background", "seatt": "Sounds/Music", "musicss": "Canvas/MusicOff",
        "victorypanl": "Canvas/VictoryPanel", "gameendpanel": "Canvas/GameEndPanel",
        "rewardbutton": "Canvas/VictoryPanel/Frame/Reward", "coins": "Canvas/CoinIndicator",
        "tpeaopl1": "Levels/Level0/TollGate/Queue", "peaol4": "Levels/Level4/Crowd",
        "people3": "Levels/Level3/Crowd",
        "WatchSkip": "Canvas/WatchSkip", "CutScene_L1": "CutScene_L1",
        "doocut1": "CutScene_L1/Door", "fmelgate": "CutScene_L1/Walker",
        "belt": "Canvas/Belt", "BTNSEAT": "Canvas/Controls/SeatBelt",
        "fanim": "Canvas/EngineStarted", "reversesound": "ReverseSound",
    }
    for r in range(3, 11):
        g[f"ring{r}"] = f"Levels/Rings/Ring{r}"
    return obj("GameManager", components=[g])


def crowd(spot):
    return obj("Crowd", children=[person(f"Person{k}", spot.at(8 + 1.5 * k, -1 + 1.2 * (k % 3)),
                                         yaw=(spot.yaw + 90) % 360, colour=k + 2)
                                  for k in range(5)])


def scene():
    levels = [level(L, settings) for L, settings in enumerate(LEVELS)]
    # The delayed briefings of levels 3 and 4 wait for a crowd to cross in front of the bus.
    levels[3]["children"].append(crowd(RoadSpot(*LEVELS[3]["start"])))
    levels[4]["children"].append(crowd(RoadSpot(*LEVELS[4]["start"])))
    # The rings light up once the passengers are aboard: each level's own, inside it, behind
    # one switch per ring number.
    rings = obj("Rings", children=[obj(f"Ring{r}", active=False, components=[
        {"class": "Enable_Disable_Handler", "onEnable": [
            call(f"Levels/Level{L}/Rings/Ring{r}", "SetActive", True) for L in range(10)
            if LEVELS[L]["pick"] and LEVELS[L]["drop"]]}]) for r in range(3, 11)])
    return {"name": "Gamescene", "objects": [
        obj("Sun", euler=[50, -30, 0], components=[
            {"class": "Light", "color": "#fff4e0", "intensity": 1.1}]),
        # The city's scenery merged into a few draws (what moves stays apart).
        obj("City", template="city", components=[{"class": "StaticBatch"}]),
        obj("DrivingCamera", tag="MainCamera", position=[0, 6, -20], components=[
            {"class": "Camera", "enabled": False, "fieldOfView": 60, "farClipPlane": 450},
            {"class": "ChaseCamera", "distance": 14, "height": 5.5}]),
        obj("ReverseSound", active=False, components=[
            {"class": "AudioSource", "clip": "click", "volume": 0.5, "loop": True}]),
        sounds(),
        obj("Levels", children=levels + [rings]),
        cut_scene(),
    ] + [bus(b) for b in range(3)] + [
        game_manager(),
        # After the level manager, whose start gives it its points.
        obj("Route", components=[{"class": "MinimapRoute", "showRoutesOnStart": True}]),
        canvas()] + analytics()}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    out = ASSETS / "scenes" / "Gamescene.json"
    text = json.dumps(scene(), indent=1) + "\n"
    if args.check:
        if out.read_text() != text:
            print(f"levelgen: {out} is not what tools/levelgen/levelgen.py writes: run it")
            return 1
        return 0
    out.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
