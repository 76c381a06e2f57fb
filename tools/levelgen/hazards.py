"""Hazards, destructibles and animated props of the level sources: the `hazards` list of a piece.

    hazards = [{ kind = "laser", at = 30 },                      # a blinking laser gate across the deck
               { kind = "blade", at = 20, side = 1 },            # a spinning blade at the deck's edge (side -1 / 1)
               { kind = "fire", at = 40, side = -1, pad = 18 },  # a fire beside the deck, put out from a pad
               { kind = "truck", at = 30, side = 1, wait = 1.5, ramp = 60 },  # an exploding truck
               { kind = "gate", at = 20 },                       # a barrier that opens once every fire is out
               { kind = "spinner", at = 10, side = 1 },          # a spinning prop
               { kind = "flagman", at = 12, side = -1 },         # a flagman waving on six animation layers
               { kind = "vent", at = 25, side = 1 },             # a steam vent that puffs now and then
               { kind = "flame", at = 30, side = -1 },           # a flame vent at the edge, its jet over the
                                                                 # outer lane now and then: it fails the level
               { kind = "tip", at = 14, text = "..." }]          # a tip panel opened as the car passes

`at` is metres along the piece; `side` puts a prop left (-1) or right (1) of the deck. The level's kill target
is the number of fires of a mode (both modes have the same); every fire's last item opens the mode's gates.
"""

import math

from objects import box, call, place, renderer, show
from track import Piece, Pose

GAME_MANAGER = 10
DECK = 10.0
KINDS = {"laser", "blade", "fire", "truck", "gate", "spinner", "flagman", "vent", "flame", "tip"}
ENTRY_KEYS = {"kind", "at", "side", "pad", "wait", "ramp", "text"}
HAZARD_LAYER = "Hazard"  # cars drive through it, water hits it
STEEL = [0.32, 0.34, 0.38, 1]
RED = [1.0, 0.12, 0.1, 1]
TIP_ZONE_DEPTH = 3.0  # metres along the deck of the zone that opens a tip
LASER_HOLD = 5.5  # the scripted driver waits this far before a laser beam: near, so a dark phase gets it through
GATE_HOLD = 9.0  # and before a closed gate
GATE_CLEAR = 2.2  # seconds after the last fire until the gate lamp turns green: the boom is high over the deck by then
SPRAY_REACH = 4.0  # the nozzle stands this far from its fire
HOLD_SPEED = 12.0  # m/s the driver plans into a stop point, so it can stop there when the signal says so

# Actions fired when a truck explodes (for cameras and effects placed by other modules): functions of
# (mode, ids) returning bindable actions, appended to by those modules.
EXPLOSION_ACTIONS = []


class HazardError(ValueError):
    pass


def check(piece: Piece, where: str) -> None:
    for index, entry in enumerate(piece.features.get("hazards", [])):
        unknown = sorted(set(entry) - ENTRY_KEYS)
        if unknown or entry.get("kind") not in KINDS or "at" not in entry:
            raise HazardError(f"{where} hazard {index + 1}: needs a kind ({', '.join(sorted(KINDS))}) and at;"
                              f" unknown key(s) {', '.join(unknown) or 'none'}")
    if piece.kind != "straight" and piece.features.get("hazards"):
        raise HazardError(f"{where}: hazards stand on straights")


# --------------------------------------------------------------------------------------------- pieces


def _part(name: str, position, size, color, shape: str = "box", rotation=None, **extra) -> dict:
    fields = dict(shape=shape, color=color, **extra)
    if shape in ("cylinder", "sphere"):
        fields.update(radius=size[0], **({"height": size[1]} if shape == "cylinder" else {}))
    else:
        fields["size"] = list(size)
    transform = {"position": list(position)}
    if rotation:
        transform["rotation"] = list(rotation)
    return {"name": name, "transform": transform, "components": [renderer(**fields)]}


def _car_zone(name: str, pose: Pose, size, actions: list) -> dict:
    return {"name": name, "transform": place(pose, DECK + size[1] / 2),
            "components": [box(size, trigger=True),
                           {"type": "CarTrigger",
                            "fields": {"tagsToDetect": ["Player"], "TriggerEnterEvent": actions}}]}


def _particles(**fields) -> dict:
    return {"type": "ParticleSystem", "fields": fields}


def _beside(piece: Piece, entry: dict, width: float, out: float) -> Pose:
    side = entry.get("side", 1)
    return piece.at(entry["at"], math.copysign(width / 2 + out, side))


class _Context:
    """What one mode's hazards share: the gates the fires open (ids taken before any fire is made) and the
    driver's stops."""

    def __init__(self, ids):
        self.ids = ids
        self.gates = []  # (boom id, lamp timer id) of every gate, taken before the fires that open them
        self.holds = []  # the driver's stops: piece, along, signal id, fresh, and the route pose once made


def _context(mode, ids) -> _Context:
    if getattr(mode, "_hazards", None) is None:
        mode._hazards = _Context(ids)
        for piece in mode.pieces:
            for entry in piece.features.get("hazards", []):
                if entry["kind"] == "gate":
                    mode._hazards.gates.append((ids.take(), ids.take()))
    return mode._hazards


# --------------------------------------------------------------------------------------------- hazards


def laser_gate(piece: Piece, entry: dict, mode, ctx: _Context) -> dict:
    beam = ctx.ids.take()
    half = mode.width / 2 + 0.7
    ctx.holds.append({"piece": piece, "along": entry["at"] - LASER_HOLD, "signal": beam, "fresh": True})
    posts = [
        _part(f"{name} Post", [x, 1.6, 0], [0.45, 3.2, 0.45], STEEL) for name, x in (("Left", -half), ("Right", half))
    ] + [_part(f"{name} Emitter", [x, 0.9, 0], [0.6, 0.5, 0.6], [0.1, 0.1, 0.12, 1]) for name, x in
         (("Left", -half), ("Right", half))]
    beam_object = {"id": beam, "name": "Beam", "transform": {"position": [0, 0.9, 0]}, "components": [
        renderer(shape="box", size=[2 * half, 0.14, 0.14], color=RED, castShadows=False),
        box([2 * half, 1.8, 0.5], trigger=True),
        {"type": "CarTrigger", "fields": {"tagsToDetect": ["Player"], "TriggerEnterEvent": [
            call(GAME_MANAGER, "GameManager", "callLevelFail", {"text": "Burned by the laser!"})]}}],
        "children": [_part("Glow", [0, 0, 0], [2 * half, 0.4, 0.4], [1, 0.35, 0.3, 0.35], castShadows=False)]}
    return {"name": "Laser Gate", "transform": place(piece.at(entry["at"]), DECK),
            "components": [{"type": "Lasers", "fields": {"_Laser": beam}}],
            "children": posts + [beam_object]}


def blade(piece: Piece, entry: dict, mode, ctx: _Context) -> dict:
    sparks = ctx.ids.take()
    side = math.copysign(1, entry.get("side", 1))
    spark_fields = dict(rate=90, lifetime=0.45, speed=7, spread=55, startSize=0.3, endSize=0.08, gravity=9,
                        startColor=[1, 0.95, 0.55, 1], endColor=[1, 0.45, 0.05, 0])
    disc = {"name": "Disc", "transform": {"position": [0, 1.3, 0], "rotation": [0, 0, 90]}, "components": [
        renderer(shape="cylinder", radius=1.25, height=0.12, color=[0.78, 0.8, 0.84, 1]),
        box([2.5, 0.16, 2.5]),
        {"type": "tazo_rotate", "fields": {"rotate_y": 540}},
        {"type": "bladeCutter", "fields": {"particlesSpark": sparks}}],
        "children": [_part("Teeth", [0, 0, 0], [2.7, 0.1, 0.35], [0.9, 0.85, 0.2, 1])]}
    grinding = {"name": "Grinding Sparks", "transform": {"position": [0, 0.15, 0], "rotation": [-60, -90 * side, 0]},
                "components": [_particles(**dict(spark_fields, rate=70))]}
    contact = {"id": sparks, "name": "Contact Sparks", "active": False, "transform": {"rotation": [-90, 0, 0]},
               "components": [_particles(**dict(spark_fields, rate=160, speed=9))]}
    housing = _part("Housing", [0, 0.2, 0], [0.5, 0.4, 2.8], [0.95, 0.7, 0.1, 1], pattern="checker",
                    patternSize=0.4)
    return {"name": "Blade", "transform": place(_beside(piece, entry, mode.width, 0.35), DECK),
            "children": [housing, disc, grinding, contact]}


def fire(piece: Piece, entry: dict, mode, ctx: _Context) -> list[dict]:
    """A fire on a stand beside the deck, a nozzle aimed at it and the pad on the deck that turns it on."""
    ids = ctx.ids
    own, spray = ids.take(), ids.take()
    side = math.copysign(1, entry.get("side", 1))
    at = _beside(piece, entry, mode.width, 3.2)
    flames = dict(rate=40, lifetime=0.9, speed=2.6, spread=22, startSize=1.1, endSize=0.35, duration=1.5,
                  startColor=[1, 0.75, 0.2, 1], endColor=[0.85, 0.12, 0.02, 0])
    smoke = dict(rate=8, lifetime=2.5, speed=1.8, spread=12, startSize=0.9, endSize=2.4, duration=2.5,
                 startColor=[0.25, 0.24, 0.24, 0.7], endColor=[0.5, 0.5, 0.5, 0])
    item = {"increamentScore": True, "ThisItem": [show(spray, False)],
            "AllItem": [action for boom, timer in ctx.gates for action in
                        (call(boom, "Rotate_Obj", "SetEnabled", {"bool": True}), show(timer))]}
    # Pitched up, so the flames rise along its forward axis; the collider is a cube, whatever the turn.
    fire_object = {"id": own, "name": "Fire", "layer": HAZARD_LAYER,
                   "transform": {"position": [at.x, DECK + at.lift + 1.0, at.z], "rotation": [-90, 0, 0]},
                   "components": [box([2.2, 2.2, 2.2]), _particles(**flames),
                                  {"type": "FireCollision", "fields": {"health": 100, "waitTime": 2.0}},
                                  {"type": "ItemOnDead", "fields": item}],
                   "children": [{"name": "Smoke", "transform": {"position": [0, 0, 1.2]},
                                 "components": [_particles(**smoke)]}]}
    stand = {"name": "Fire Stand", "transform": place(at, DECK), "children": [
        _part("Stand", [0, 0.15, 0], [3, 0.3, 3], [0.35, 0.3, 0.28, 1]),
        _part("Crates", [0, 0.55, 0], [1.4, 0.5, 1.4], [0.45, 0.28, 0.12, 1])]}
    nozzle_pose = piece.at(entry["at"] - SPRAY_REACH, math.copysign(mode.width / 2 + 1.2, side))
    # Aimed across at the fire: SPRAY_REACH ahead and 2 m out from the nozzle.
    aim = math.degrees(math.atan2(2.0 * side, SPRAY_REACH))
    water = dict(rate=120, lifetime=0.65, speed=9, spread=7, startSize=0.5, endSize=1.2, gravity=3,
                 startColor=[0.8, 0.93, 1, 0.95], endColor=[0.5, 0.72, 1, 0.1], collisions=True)
    nozzle = {"name": "Sprinkler", "transform": place(nozzle_pose, DECK), "children": [
        _part("Post", [0, 1.1, 0], [0.25, 2.2, 0.25], STEEL),
        _part("Head", [0, 2.2, 0], [0.5, 0.35, 0.6], [0.15, 0.45, 0.95, 1]),
        {"id": spray, "name": "Water Spray", "active": False,
         "transform": {"position": [0, 2.2, 0.3], "rotation": [12, aim, 0]},
         "components": [_particles(**water), {"type": "WaterCollision"}]}]}
    pad = _car_zone("Sprinkler Pad", piece.at(entry["at"] - entry.get("pad", 18)), [mode.width, 3, 3], [show(spray)])
    pad["children"] = [_part("Plate", [0, -1.47, 0], [mode.width - 1, 0.06, 2.6], [0.15, 0.45, 0.95, 1],
                             pattern="stripes", patternSize=0.5, castShadows=False)]
    return [fire_object, stand, nozzle, pad]


def gate(piece: Piece, entry: dict, mode, ctx: _Context) -> dict:
    index = sum(1 for p in mode.pieces[:mode.pieces.index(piece)] for e in p.features.get("hazards", [])
                if e["kind"] == "gate") + [e for e in piece.features["hazards"] if e["kind"] == "gate"].index(entry)
    boom, timer = ctx.gates[index]
    red, green = ctx.ids.take(), ctx.ids.take()
    ctx.holds.append({"piece": piece, "along": entry["at"] - GATE_HOLD, "signal": red, "fresh": False})
    half = mode.width / 2 + 0.8
    length = mode.width + 1.0
    arm = {"id": boom, "name": "Boom", "transform": {"position": [-half, 1.1, 0]},
           "components": [{"type": "Rotate_Obj", "enabled": False, "fields": {"rotateZ": True, "Rotate_Zvalue": -82}}],
           "children": [{"name": "Arm", "transform": {"position": [length / 2, 0, 0]}, "components": [
               renderer(shape="box", size=[length, 0.35, 0.3], color=[0.95, 0.95, 0.95, 1], pattern="stripes",
                     patternSize=1.0), box([length, 0.5, 0.4])]}]}
    lamps = [{"id": red, "name": "Stop Lamp", "components": [], "children": [
                 _part("Light", [-half, 2.6, 0], [0.28, 0.28], RED, shape="sphere", castShadows=False)]},
             {"id": green, "name": "Go Lamp", "active": False, "children": [
                 _part("Light", [-half, 2.6, 0], [0.28, 0.28], [0.2, 1, 0.3, 1], shape="sphere", castShadows=False)]}]
    lamp_timer = {"id": timer, "name": "Lamp Timer", "active": False, "components": [
        {"type": "TimedEvent", "fields": {"waitTime": GATE_CLEAR, "triggerEvent": [show(red, False), show(green)]}}]}
    post = _part("Post", [-half, 1.3, 0], [0.6, 2.6, 0.6], [0.95, 0.75, 0.1, 1])
    return {"name": "Fire Gate", "transform": place(piece.at(entry["at"]), DECK),
            "children": [post, arm, lamp_timer] + lamps}


def truck(piece: Piece, entry: dict, mode, ctx: _Context) -> list[dict]:
    """A tanker parked beside the deck that explodes once the car comes near; its debris lands on the deck
    ahead as a low ramp."""
    ids = ctx.ids
    own, stage, blast, flames, ramp = (ids.take() for _ in range(5))
    # Far enough out that the tumbling tanker comes down on its lay-by or the grass, never on the deck.
    pose = _beside(piece, entry, mode.width, 12.0)
    burst = dict(rate=400, lifetime=0.8, speed=9, spread=80, startSize=1.4, endSize=3.2, looping=False, duration=0.4,
                 startColor=[1, 0.85, 0.35, 1], endColor=[0.7, 0.15, 0.02, 0])
    burning = dict(rate=70, lifetime=1.2, speed=3.6, spread=30, startSize=1.9, endSize=0.5,
                   startColor=[1, 0.7, 0.15, 1], endColor=[0.8, 0.1, 0.02, 0])
    body = {"id": own, "name": "Tanker", "transform": {"position": [0, 0.1, 0]}, "components": [
        # Heavy damping once it is down: it settles where it lands instead of rolling onto the deck.
        {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False, "mass": 3000, "angularDrag": 2.5}},
        box([2.4, 2.6, 7.5], center=[0, 1.4, 0]),
        {"type": "TruckExplode", "fields": {"TimeToWait": entry.get("wait", 1.5), "ExplosionObj": blast,
                                            "Fire": flames, "ObjectsToActivate": [ramp]}}],
        "children": [
            _part("Cab", [0, 1.3, 2.7], [2.4, 2.2, 2.0], [0.85, 0.18, 0.12, 1]),
            _part("Tank", [0, 1.7, -1.0], [1.2, 5.2], [0.85, 0.86, 0.88, 1], shape="cylinder", rotation=[90, 0, 0]),
            _part("Chassis", [0, 0.45, 0], [2.2, 0.4, 7.4], [0.12, 0.12, 0.14, 1]),
            _part("Hazard Stripe", [0, 1.7, -1.0], [2.5, 0.3, 3.0], [1, 0.6, 0.05, 1]),
            {"id": flames, "name": "Truck Fire", "active": False, "transform": {"position": [0, 2.6, -0.5],
                                                                                "rotation": [-90, 0, 0]},
             "components": [_particles(**burning)]}]}
    explosion = {"id": blast, "name": "Explosion", "active": False, "transform": {"position": [0, 1.5, 0],
                                                                                  "rotation": [-90, 0, 0]},
                 "components": [_particles(**burst),
                                {"type": "TimedEvent", "fields": {"waitTime": 0, "triggerEvent": [
                                    action for hook in EXPLOSION_ACTIONS for action in hook(mode, ids)]}}]}
    ramp_pose = piece.at(entry.get("ramp", entry["at"] + 60))
    debris = {"id": ramp, "name": "Debris Ramp", "active": False, "layer": "Track",
              "transform": place(ramp_pose, DECK + 0.25), "components": [
                  renderer(shape="ramp", size=[mode.width, 0.5, 5], color=[0.3, 0.3, 0.32, 1], pattern="stripes",
                        patternSize=0.7), {"type": "MeshCollider"}],
              "children": [_part("Scrap", [mode.width / 2 - 1.5, 0.3, 1.2], [1.6, 0.5, 1.2], [0.85, 0.18, 0.12, 1])]}
    lay_by = _part("Lay-by", [0, -0.25, 0], [12, 0.5, 16], [0.4, 0.4, 0.42, 1])
    lay_by["components"].append(box([12, 0.5, 16]))
    stage_object = {"id": stage, "name": "Exploding Truck", "active": False, "transform": place(pose, DECK),
                    "children": [body, explosion]}
    zone = _car_zone("Truck Zone", piece.at(max(0.0, entry["at"] - 45)), [mode.width + 2, 4, 3], [show(stage)])
    lay_by_object = {"name": "Truck Lay-by", "transform": place(pose, DECK), "children": [lay_by]}
    return [lay_by_object, stage_object, zone, debris]


# ------------------------------------------------------------------------------------------------ props


def spinner(piece: Piece, entry: dict, mode, ctx: _Context) -> dict:
    sails = [_part(f"Sail {k}", [0, 0, 0], [0.5, 4.2, 0.08], [0.95, 0.95, 0.9, 1], rotation=[0, 0, 45 * k])
             for k in range(4)]
    at = _beside(piece, entry, mode.width, 2.5)
    return {"name": "Spinning Sign", "transform": place(at, DECK - 4), "children": [
        _part("Mast", [0, 3, 0], [0.35, 6, 0.35], STEEL),
        {"name": "Rotor", "transform": {"position": [0, 6.2, 0.3]},
         "components": [{"type": "tazo_rotate", "fields": {"rotate_z": 120}}], "children": sails + [
             _part("Hub", [0, 0, 0], [0.45, 0.45], [0.95, 0.3, 0.2, 1], shape="sphere")]}]}


def flagman(piece: Piece, entry: dict, mode, ctx: _Context) -> dict:
    skin, suit = [0.95, 0.75, 0.6, 1], [1, 0.5, 0.1, 1]
    parts = [
        _part("Legs", [0, 0.45, 0], [0.5, 0.9, 0.3], [0.15, 0.2, 0.45, 1]),
        {"name": "Body", "transform": {"position": [0, 1.25, 0]}, "children": [
            _part("Torso", [0, 0, 0], [0.62, 0.75, 0.34], suit)]},
        _part("Head", [0, 1.85, 0], [0.2, 0.2], skin, shape="sphere"),
        {"name": "Right Arm", "transform": {"position": [0.38, 1.55, 0]}, "children": [
            _part("Sleeve", [0, -0.32, 0], [0.16, 0.64, 0.16], suit),
            _part("Pole", [0, -0.62, 0.3], [0.04, 0.04, 0.9], STEEL),
            _part("Flag", [0, -0.45, 0.85], [0.04, 0.45, 0.6], [1, 1, 1, 1], pattern="checker", patternSize=0.15)]},
        {"name": "Left Arm", "transform": {"position": [-0.38, 1.55, 0]}, "children": [
            _part("Sleeve", [0, -0.32, 0], [0.16, 0.64, 0.16], suit)]},
    ]
    animation = {"baseLayer": "Stand", "underBody": "Step", "rightArm": "Wave", "leftArm": "Point",
                 "upperBody": "", "fullBody": "Bob"}
    # Turned to face the deck, waving at the cars going by.
    at = _beside(piece, entry, mode.width, 1.2)
    return {"name": "Flagman", "transform": place(at, DECK, -90 * entry.get("side", 1)),
            "components": [{"type": "Animator", "fields": {"controller": "flagman"}},
                           {"type": "PlayAnimation", "fields": animation}],
            "children": parts + [_part("Stand", [0, -0.05, 0], [1.2, 0.1, 1.2], [0.95, 0.7, 0.1, 1])]}


def vent(piece: Piece, entry: dict, mode, ctx: _Context) -> dict:
    steam, lid = ctx.ids.take(), ctx.ids.take()
    puff = dict(rate=30, lifetime=1.8, speed=5, spread=14, startSize=0.6, endSize=2.2,
                startColor=[0.95, 0.95, 0.97, 0.8], endColor=[0.85, 0.88, 0.9, 0])
    return {"name": "Steam Vent", "transform": place(_beside(piece, entry, mode.width, 1.6), DECK),
            "components": [{"type": "ParticlesControllers", "fields": {"obj": steam, "animator": lid}}],
            "children": [
                _part("Pipe", [0, 0.6, 0], [0.55, 1.2], [0.4, 0.42, 0.45, 1], shape="cylinder"),
                {"id": lid, "name": "Cap", "transform": {"position": [0, 1.25, 0]},
                 "components": [{"type": "Animator", "fields": {"controller": "steam_vent", "speed": 0}}],
                 "children": [_part("Lid", [0, 0, 0], [0.62, 0.1], [0.9, 0.3, 0.15, 1], shape="cylinder")]},
                {"id": steam, "name": "Steam", "active": False, "transform": {"position": [0, 1.4, 0],
                                                                              "rotation": [-90, 0, 0]},
                 "components": [_particles(**puff)]}]}


FLAME_CLEAR = 1.8  # metres each side of the centre line the flame jet never reaches


def flame(piece: Piece, entry: dict, mode, ctx: _Context) -> dict:
    """A burner at the deck's edge; while it fires, its jet over the outer lane burns a car driving into it.
    The jet is turned to blow towards the centre line, along its own forward axis."""
    jet, valve = ctx.ids.take(), ctx.ids.take()
    side = math.copysign(1, entry.get("side", 1))
    reach = mode.width / 2 - 0.2 - FLAME_CLEAR  # from the nozzle, 0.2 m inside the edge
    flames = dict(rate=80, lifetime=0.5, speed=reach / 0.5, spread=12, startSize=0.9, endSize=1.8,
                  startColor=[1, 0.85, 0.3, 1], endColor=[0.95, 0.2, 0.02, 0])
    burn = {"name": "Jet", "transform": {"position": [0, 0, reach / 2]}, "components": [
        box([1.6, 1.6, reach], trigger=True),
        {"type": "CarTrigger", "fields": {"tagsToDetect": ["Player"], "TriggerEnterEvent": [
            call(GAME_MANAGER, "GameManager", "callLevelFail", {"text": "Scorched by a flame vent!"})]}}]}
    return {"name": "Flame Vent", "transform": place(_beside(piece, entry, mode.width, 0.4), DECK),
            "components": [{"type": "ParticlesControllers", "fields": {"obj": jet, "animator": valve}}],
            "children": [
                _part("Burner", [0, 0.5, 0], [0.9, 1.0, 1.4], [0.25, 0.25, 0.28, 1]),
                _part("Nozzle", [-side * 0.5, 0.8, 0], [0.3, 0.4, 0.9], [0.9, 0.45, 0.1, 1]),
                {"id": valve, "name": "Valve", "transform": {"position": [0, 1.05, 0]},
                 "components": [{"type": "Animator", "fields": {"controller": "steam_vent", "speed": 0}}],
                 "children": [_part("Lid", [0, 0, 0], [0.35, 0.08], [0.85, 0.1, 0.1, 1], shape="cylinder")]},
                {"id": jet, "name": "Flame Jet", "active": False,
                 "transform": {"position": [-side * 0.6, 0.8, 0], "rotation": [0, -90 * side, 0]},
                 "components": [_particles(**flames)], "children": [burn]}]}


def tip(piece: Piece, entry: dict, mode, ctx: _Context) -> list[dict]:
    """A tip panel on its own canvas, opened by AnimDelay as the car passes and closed at the piece's end."""
    panel = ctx.ids.take()
    canvas = {"name": "Tip Canvas", "components": [
        {"type": "Canvas", "fields": {"referenceResolution": [1600, 900], "sortOrder": 5}}, {"type": "RectTransform"}],
        "children": [{"id": panel, "name": "Tip Panel", "components": [
            # Under the task line, where no driving control of any scheme reaches on any screen shape.
            {"type": "RectTransform", "fields": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                                                 "anchoredPosition": [0, -300], "sizeDelta": [800, 84]}},
            {"type": "Image", "fields": {"color": [0.08, 0.3, 0.7, 0.88], "cornerRadius": 24, "raycastTarget": False}},
            {"type": "UiOpenClose", "fields": {"duration": 0.35, "realTime": False}},
            {"type": "AnimDelay", "fields": {"delay": 0.6}}],
            "children": [{"name": "Label", "components": [
                {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, 0]}},
                {"type": "Text", "fields": {"text": entry["text"], "fontSize": 28, "bold": True}}]}]}]}
    open_zone = _car_zone("Tip Zone", piece.at(entry["at"]), [mode.width + 2, 4, TIP_ZONE_DEPTH],
                          [call(panel, "AnimDelay", "StartAnim")])
    # Closed again near the piece's end, so the zone moves with its piece when the track is edited.
    close_zone = _car_zone("Tip Close Zone", piece.at(piece.span - 3), [mode.width + 2, 4, TIP_ZONE_DEPTH],
                           [call(panel, "AnimDelay", "StartAnim")])
    return [canvas, open_zone, close_zone]


BUILDERS = {"laser": laser_gate, "blade": blade, "fire": fire, "truck": truck, "gate": gate, "spinner": spinner,
            "flagman": flagman, "vent": vent, "flame": flame, "tip": tip}


# ------------------------------------------------------------------------------------------ generator hooks


def piece_hazards(piece: Piece, mode, ids) -> list[dict]:
    """The objects of a piece's hazards list, in the order of the list."""
    ctx = _context(mode, ids)
    out = []
    for entry in piece.features.get("hazards", []):
        made = BUILDERS[entry["kind"]](piece, entry, mode, ctx)
        out += made if isinstance(made, list) else [made]
    return out


def route_holds(piece: Piece, mode, lane: float) -> list[tuple[float, Pose, float]]:
    """The driver's stop points on a piece (along, pose, speed) in its lane, for the signals it waits at."""
    ctx = getattr(mode, "_hazards", None)
    points = []
    for hold in (ctx.holds if ctx else []):
        if hold["piece"] is piece:
            hold["pose"] = piece.at(hold["along"], lane)
            points.append((hold["along"], hold["pose"], hold.get("speed", HOLD_SPEED)))
    return points


def driver_holds(mode, route: list) -> dict:
    """The WaypointDriver fields that make it wait at the signals: the stop points' route indices."""
    ctx = getattr(mode, "_hazards", None)
    if not ctx or not ctx.holds:
        return {}
    at, signals, fresh = [], [], []
    for hold in ctx.holds:
        index = next(i for i, (pose, _) in enumerate(route) if pose is hold["pose"])
        at.append(index)
        signals.append(hold["signal"])
        if hold["fresh"]:
            fresh.append(index)
    return {"holdAt": at, "holdFor": signals, "freshHolds": fresh}


def kill_target(level) -> int:
    """The number of fires of each mode; both modes must have the same, since one level controller counts."""
    counts = {name: sum(1 for piece in mode.pieces for e in piece.features.get("hazards", []) if e["kind"] == "fire")
              for name, mode in level.modes.items()}
    if len(set(counts.values())) > 1:
        raise HazardError(f"level {level.number}: every mode needs the same number of fires, not {counts}")
    return next(iter(counts.values()), 0)
