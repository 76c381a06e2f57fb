"""The setting a level is built in: what stands under and around its decks, from the source's top-level key

    scenery = "rooftops"   # one of SETTINGS below

Props under a deck belong to the mode they carry (each mode's root gets its own); the backdrop far from the
route is shared by both modes. Every prop is a single large box or cylinder, so a setting costs a few dozen
draws; placement is drawn from a fixed seed, so the generator stays deterministic."""

import math
import random

from objects import box, place, renderer, rgba

DECK = 10.0
ROOF_DROP = 0.4  # a building's roof stands this far under the deck it carries
CLEAR = 30.0  # no backdrop prop stands nearer than this to any route point of either mode


def _prop(name: str, position, size, color, shape: str = "box", solid: bool = True, **extra) -> dict:
    """One drawn part; `size` is [x, y, z] for a box, [radius, height] for a cylinder."""
    fields = dict(shape=shape, color=rgba(color), **extra)
    components = []
    if shape == "cylinder":
        fields.update(radius=size[0], height=size[1])
        if solid:
            components.append({"type": "CapsuleCollider", "fields": {"radius": size[0], "height": size[1]}})
    else:
        fields["size"] = list(size)
        if solid:
            components.append(box(size))
    return {"name": name, "transform": {"position": [round(p, 3) for p in position]},
            "components": [renderer(**fields)] + components}


def _route_points(level) -> list:
    return [p for mode in level.modes.values() for piece in mode.pieces for p in [piece.start] + piece.route_points()]


def _free_spots(level, count: int, near: float, far: float, seed: int) -> list[tuple[float, float]]:
    """`count` ground spots between `near` and `far` metres from the route, none nearer than CLEAR."""
    rng = random.Random(seed)
    points = _route_points(level)
    spots = []
    for _ in range(count * 40):
        if len(spots) == count:
            break
        anchor = rng.choice(points)
        angle, reach = rng.uniform(0, 2 * math.pi), rng.uniform(near, far)
        x, z = anchor.x + math.cos(angle) * reach, anchor.z + math.sin(angle) * reach
        if all(math.hypot(x - p.x, z - p.z) > max(CLEAR, near * 0.8) for p in points) and \
                all(math.hypot(x - sx, z - sz) > 14 for sx, sz in spots):
            spots.append((x, z))
    return spots


# ---------------------------------------------------------------------------------------------- rooftops

TOWER_COLORS = ([0.62, 0.58, 0.54], [0.46, 0.5, 0.58], [0.7, 0.64, 0.5], [0.38, 0.4, 0.46], [0.56, 0.44, 0.4])


def rooftops_mode(mode) -> list[dict]:
    """A building under every straight, its roof just under the deck, narrower than it so a car that leaves
    the deck falls past the wall; a round tower under each bend of a curve."""
    out = []
    for index, piece in enumerate(mode.pieces):
        color = TOWER_COLORS[index % len(TOWER_COLORS)]
        # Under a climbing deck the roof stays under its lower end.
        height = DECK + min(piece.start.lift, piece.end.lift) - ROOF_DROP
        if piece.kind == "straight":
            at = piece.at(piece.length / 2)
            size = [mode.width - 1.6, height, max(4.0, piece.length - 3)]
            block = _prop("Building", [0, height / 2, 0], size, color, pattern="grid", patternSize=3)
            block["transform"] = place(at.grounded(), height / 2)
            out.append(block)
        else:
            # A banked deck dips on its inner side: the tower's roof stays under that edge.
            radius = mode.width / 2 - 1.2
            top = height - (radius + 0.5) * math.sin(math.radians(abs(piece.bank)))
            for p in piece.route_points():
                out.append(_prop("Tower", [p.x, top / 2, p.z], [radius, top], color, shape="cylinder",
                                 pattern="grid", patternSize=3))
    return out


def rooftops_backdrop(level) -> list[dict]:
    rng = random.Random(level.number)
    out = []
    for n, (x, z) in enumerate(_free_spots(level, 34, 35, 190, level.number)):
        height = rng.uniform(14, 46)
        size = [rng.uniform(12, 26), height, rng.uniform(12, 26)]
        out.append(_prop("City Block", [x, height / 2, z], size, TOWER_COLORS[n % len(TOWER_COLORS)],
                         solid=False, pattern="grid", patternSize=3.5))
        if n % 4 == 0:  # a water tank or an aerial on some roofs
            out.append(_prop("Roof Tank", [x, height + 2, z], [2.2, 4], [0.5, 0.36, 0.26], shape="cylinder",
                             solid=False))
    return out


# ------------------------------------------------------------------------------------------- laser works

MACHINE_COLORS = ([0.86, 0.55, 0.12], [0.3, 0.36, 0.42], [0.5, 0.52, 0.5], [0.72, 0.2, 0.14])


def works_mode(mode) -> list[dict]:
    """Steel gantries over the straights: two legs and a beam the car drives under."""
    out = []
    for piece in mode.pieces:
        if piece.kind != "straight" or piece.length < 40:
            continue
        at = piece.at(piece.length * 0.5)
        half = mode.width / 2 + 1.2
        gantry = {"name": "Gantry", "transform": place(at, DECK),
                  "children": [_prop("Leg", [-half, 3.5, 0], [0.6, 7, 0.6], MACHINE_COLORS[0]),
                               _prop("Leg", [half, 3.5, 0], [0.6, 7, 0.6], MACHINE_COLORS[0]),
                               _prop("Beam", [0, 7.3, 0], [2 * half + 0.6, 0.8, 0.8], MACHINE_COLORS[0],
                                     solid=False, pattern="stripes", patternSize=0.8)]}
        out.append(gantry)
    return out


def works_backdrop(level) -> list[dict]:
    rng = random.Random(level.number)
    out = []
    for n, (x, z) in enumerate(_free_spots(level, 26, 35, 170, level.number)):
        kind = n % 4
        if kind == 0:  # a chimney with its smoke
            height = rng.uniform(30, 45)
            chimney = _prop("Chimney", [x, height / 2, z], [2.2, height], [0.55, 0.32, 0.26], shape="cylinder",
                            solid=False, pattern="stripes", patternSize=4)
            chimney["children"] = [{"name": "Smoke", "transform": {"position": [0, height / 2, 0],
                                                                   "rotation": [-90, 0, 0]},
                                    "components": [{"type": "ParticleSystem", "fields": dict(
                                        rate=6, lifetime=5, speed=3, spread=15, startSize=3, endSize=9,
                                        startColor=[0.35, 0.33, 0.32, 0.6], endColor=[0.5, 0.48, 0.46, 0])}]}]
            out.append(chimney)
        elif kind == 1:  # a storage tank
            radius = rng.uniform(6, 10)
            out.append(_prop("Tank", [x, 6, z], [radius, 12], MACHINE_COLORS[2], shape="cylinder", solid=False))
        elif kind == 2:  # a hall
            size = [rng.uniform(20, 34), rng.uniform(10, 16), rng.uniform(14, 24)]
            out.append(_prop("Hall", [x, size[1] / 2, z], size, MACHINE_COLORS[1], solid=False, pattern="stripes",
                             patternSize=2))
        else:  # a crane tower
            out.append(_prop("Crane", [x, 14, z], [1.4, 28, 1.4], MACHINE_COLORS[0], solid=False, pattern="grid",
                             patternSize=1.4))
            out.append(_prop("Jib", [x + 9, 28, z], [22, 1.2, 1.2], MACHINE_COLORS[0], solid=False))
    return out


# -------------------------------------------------------------------------------------------- fire run


def fire_mode(mode) -> list[dict]:
    """Scorched earth under every straight, with the embers still glowing in it."""
    out = []
    for piece in mode.pieces:
        if piece.kind != "straight":
            continue
        at = piece.at(piece.length / 2).grounded()
        scorch = _prop("Scorched Ground", [0, 0.03, 0], [mode.width + 24, 0.06, piece.length], [0.09, 0.07, 0.06],
                       solid=False, castShadows=False)
        scorch["transform"] = place(at, 0.03)
        scorch["children"] = [_prop("Embers", [side * (mode.width / 2 + 6), 0.1, 0], [3, 0.2, piece.length * 0.6],
                                    [0.85, 0.3, 0.06], solid=False, castShadows=False) for side in (-1, 1)]
        out.append(scorch)
    return out


def fire_backdrop(level) -> list[dict]:
    """A burnt forest: black trunks, some still smouldering, and a few columns of smoke on the horizon."""
    rng = random.Random(level.number)
    out = []
    for n, (x, z) in enumerate(_free_spots(level, 40, 32, 150, level.number)):
        height = rng.uniform(7, 15)
        trunk = _prop("Burnt Tree", [x, height / 2, z], [rng.uniform(0.35, 0.6), height], [0.12, 0.1, 0.09],
                      shape="cylinder", solid=False)
        if n % 8 == 0:
            trunk["children"] = [{"name": "Smoulder", "transform": {"position": [0, height / 2, 0],
                                                                    "rotation": [-90, 0, 0]},
                                  "components": [{"type": "ParticleSystem", "fields": dict(
                                      rate=5, lifetime=6, speed=2.5, spread=10, startSize=2.5, endSize=10,
                                      startColor=[0.3, 0.22, 0.18, 0.55], endColor=[0.45, 0.4, 0.38, 0])}]}]
        out.append(trunk)
    return out


# --------------------------------------------------------------------------------------------- highway

LAMP_STEP = 50.0


def highway_mode(mode) -> list[dict]:
    """Lamp posts along the deck's right edge, a lamp every LAMP_STEP metres of straight."""
    out = []
    for piece in mode.pieces:
        if piece.kind != "straight":
            continue
        for k in range(int(piece.length // LAMP_STEP) + 1):
            at = piece.at(min(piece.length - 1, 4 + k * LAMP_STEP), mode.width / 2 + 0.6)
            out.append({"name": "Lamp Post", "transform": place(at, DECK),
                        "children": [_prop("Post", [0, 3.5, 0], [0.14, 7], [0.4, 0.42, 0.45], shape="cylinder",
                                           solid=False),
                                     _prop("Lamp", [-1.2, 7, 0], [2.6, 0.25, 0.5], [1, 0.85, 0.45], solid=False,
                                           castShadows=False)]})
    return out


def highway_backdrop(level) -> list[dict]:
    """Low hills, and big advertising boards on legs."""
    rng = random.Random(level.number)
    out = []
    for n, (x, z) in enumerate(_free_spots(level, 24, 45, 220, level.number)):
        if n % 3 == 0:
            width = rng.uniform(14, 20)
            turn = rng.uniform(0, 180)
            board = {"name": "Road Board", "transform": {"position": [x, 0, z], "rotation": [0, turn, 0]},
                     "children": [_prop("Leg", [-width / 3, 5, 0], [0.5, 10, 0.5], [0.3, 0.3, 0.32], solid=False),
                                  _prop("Leg", [width / 3, 5, 0], [0.5, 10, 0.5], [0.3, 0.3, 0.32], solid=False),
                                  _prop("Board", [0, 12, 0], [width, 5, 0.4],
                                        ([0.95, 0.75, 0.1], [0.15, 0.45, 0.85], [0.85, 0.2, 0.2])[n % 3], solid=False,
                                        pattern="stripes", patternSize=2.5)]}
            out.append(board)
        else:
            size = [rng.uniform(40, 80), rng.uniform(8, 18), rng.uniform(30, 60)]
            out.append(_prop("Hill", [x, size[1] / 2 - 2, z], size, [0.3, 0.42, 0.26], solid=False,
                             pattern="grass", patternSize=8, castShadows=False))
    return out


# ------------------------------------------------------------------------------------------- loop park

PARK_COLORS = ([0.95, 0.3, 0.55], [0.2, 0.75, 0.85], [0.98, 0.82, 0.2], [0.55, 0.35, 0.9])


def _ball(name: str, position, radius: float, color, **extra) -> dict:
    """A drawn sphere, never solid."""
    return {"name": name, "transform": {"position": [round(v, 3) for v in position]},
            "components": [renderer(shape="sphere", radius=radius, color=rgba(color), **extra)]}


def _along_straights(mode, step: float, first: float = 6.0):
    """(piece index, pose) every `step` metres of each straight, never past its end."""
    for index, piece in enumerate(mode.pieces):
        if piece.kind != "straight":
            continue
        for k in range(int((piece.length - first) // step) + 1):
            yield index, piece, first + k * step


def park_mode(mode) -> list[dict]:
    """A coaster rail on trestles beside each straight and a lattice tower in the eye of every curve."""
    out = []
    for index, piece, along in _along_straights(mode, 30):
        at = piece.at(along, (mode.width / 2 + 7) * (1 if index % 2 else -1))
        rail = {"name": "Coaster Trestle", "transform": place(at.grounded(), 0),
                "children": [_prop("Post", [0, 4, 0], [0.5, 8, 0.5], [0.85, 0.85, 0.9], solid=False),
                             _prop("Rail", [0, 8.2, 0], [1.4, 0.5, 30.5], PARK_COLORS[index % 4], solid=False,
                                   pattern="stripes", patternSize=1.5)]}
        out.append(rail)
    for index, piece in enumerate(mode.pieces):
        if piece.kind != "curve" or piece.radius < 20:
            continue
        eye = piece.start.moved(0, math.copysign(piece.radius, piece.angle))
        height = DECK + max(piece.start.lift, piece.end.lift) + 14
        out.append(_prop("Lattice Tower", [eye.x, height / 2, eye.z], [2.2, height], PARK_COLORS[index % 4],
                         shape="cylinder", solid=False, pattern="grid", patternSize=1.2))
        out.append(_ball("Tower Lamp", [eye.x, height + 1.2, eye.z], 2.4, [1, 0.95, 0.7], castShadows=False))
    return out


def park_backdrop(level) -> list[dict]:
    """Drop towers, a turning wheel and striped tents round the park."""
    rng = random.Random(level.number)
    out = []
    for n, (x, z) in enumerate(_free_spots(level, 22, 40, 190, level.number)):
        color = PARK_COLORS[n % 4]
        if n % 5 == 0:  # a big wheel on its legs, turning slowly
            facing = rng.uniform(0, 180)
            wheel = {"name": "Big Wheel", "transform": {"position": [x, 22, z], "rotation": [0, facing, 0]},
                     "children": [_prop("Leg", [0, -11, 0], [1.2, 22, 1.2], [0.9, 0.9, 0.92], solid=False),
                                  {"name": "Rim", "transform": {"rotation": [90, 0, 0]}, "components": [
                                      renderer(shape="cylinder", radius=16, height=1.2, color=rgba(color),
                                               pattern="grid", patternSize=2.5),
                                      {"type": "Rotate_Obj", "fields": {"rotateY": True, "Rotate_Yvalue": 8}}]}]}
            out.append(wheel)
        elif n % 5 in (1, 3):  # a drop tower with its ring of seats
            height = rng.uniform(36, 54)
            out.append(_prop("Drop Tower", [x, height / 2, z], [1.6, height], [0.9, 0.9, 0.92], shape="cylinder",
                             solid=False, pattern="stripes", patternSize=3))
            out.append(_prop("Seat Ring", [x, height * 0.6, z], [4.5, 1.6], color, shape="cylinder", solid=False))
        else:  # a striped tent
            radius = rng.uniform(7, 11)
            out.append(_prop("Tent", [x, 3, z], [radius, 6], color, shape="cylinder", solid=False,
                             pattern="stripes", patternSize=2))
            out.append(_ball("Tent Top", [x, 6, z], radius * 0.8, [0.95, 0.95, 0.95]))
    return out


# ------------------------------------------------------------------------------------- demolition yard

YARD_COLORS = ([0.62, 0.3, 0.16], [0.2, 0.4, 0.55], [0.75, 0.6, 0.15], [0.35, 0.45, 0.3], [0.5, 0.2, 0.2])


def yard_mode(mode) -> list[dict]:
    """Stacks of shipping containers standing on the yard floor beside the straights."""
    out = []
    for index, piece, along in _along_straights(mode, 45, 15):
        side = 1 if (index + int(along)) % 2 else -1
        at = piece.at(along, side * (mode.width / 2 + 9))
        stack = {"name": "Container Stack", "transform": place(at.grounded(), 0, 90), "children": [
            _prop("Container", [0, 1.3 + 2.6 * level, 0.4 * level], [12, 2.6, 2.5], YARD_COLORS[(index + level) % 5],
                  solid=False, pattern="stripes", patternSize=0.6) for level in range(3)]}
        out.append(stack)
    return out


def yard_backdrop(level) -> list[dict]:
    """Scrap heaps, a dock crane and a car crusher: rust and grime under a dusty sky."""
    rng = random.Random(level.number)
    out = []
    for n, (x, z) in enumerate(_free_spots(level, 26, 36, 180, level.number)):
        if n % 4 == 0:  # a dock crane: two legs, a boom reaching out
            facing = rng.uniform(0, 180)
            crane = {"name": "Dock Crane", "transform": {"position": [x, 0, z], "rotation": [0, facing, 0]},
                     "children": [_prop("Leg", [-4, 14, 0], [1.2, 28, 1.2], [0.9, 0.65, 0.1], solid=False),
                                  _prop("Leg", [4, 14, 0], [1.2, 28, 1.2], [0.9, 0.65, 0.1], solid=False),
                                  _prop("Boom", [0, 28.5, 8], [9.5, 1.8, 30], [0.9, 0.65, 0.1], solid=False,
                                        pattern="grid", patternSize=1.8)]}
            out.append(crane)
        elif n % 4 == 3:  # a container stack far off
            for k in range(2):
                out.append(_prop("Container", [x, 1.3 + 2.6 * k, z + 0.5 * k], [12, 2.6, 2.5],
                                 YARD_COLORS[(n + k) % 5], solid=False, pattern="stripes", patternSize=0.6))
        else:  # a scrap heap
            radius = rng.uniform(6, 12)
            heap = _ball("Scrap Heap", [x, 0, z], radius, YARD_COLORS[0 if n % 2 else 4], pattern="grid",
                         patternSize=1.1)
            heap["transform"]["scale"] = [1, 0.45, 1]
            out.append(heap)
    return out


# ---------------------------------------------------------------------------------------- night canyon

ROCK = ([0.34, 0.17, 0.1], [0.27, 0.14, 0.1], [0.4, 0.22, 0.13])


def canyon_mode(mode) -> list[dict]:
    """Canyon walls on both sides of every straight and round rock spires in the bends; the deck hangs between
    them as a ledge. The walls stand well off the deck's edge, so a car that leaves it falls to the floor."""
    out = []
    for index, piece in enumerate(mode.pieces):
        if piece.kind == "straight":
            for side in (-1, 1):
                at = piece.at(piece.length / 2, side * (mode.width / 2 + 13))
                height = DECK + at.lift + 10 + 6 * ((index + side) % 3)
                wall = _prop("Canyon Wall", [0, height / 2, 0], [12, height, piece.length + 8],
                             ROCK[(index + side) % 3], solid=False, pattern="grid", patternSize=6)
                wall["transform"] = {"position": [at.x, height / 2, at.z], "rotation": [0, at.heading, 0]}
                out.append(wall)
        elif piece.radius >= 20:
            eye = piece.start.moved(0, math.copysign(piece.radius, piece.angle))
            height = DECK + max(piece.start.lift, piece.end.lift) + 16
            out.append(_prop("Rock Spire", [eye.x, height / 2, eye.z], [piece.radius - mode.width / 2 - 10, height],
                             ROCK[index % 3], shape="cylinder", solid=False, pattern="stripes", patternSize=3))
    return out


def canyon_backdrop(level) -> list[dict]:
    """Mesas against the night sky and a few lit camp lamps on the canyon floor."""
    rng = random.Random(level.number)
    out = []
    for n, (x, z) in enumerate(_free_spots(level, 18, 60, 240, level.number)):
        size = [rng.uniform(30, 60), rng.uniform(22, 40), rng.uniform(30, 60)]
        out.append(_prop("Mesa", [x, size[1] / 2, z], size, ROCK[n % 3], solid=False, pattern="stripes",
                         patternSize=4, castShadows=False))
        if n % 3 == 0:
            out.append(_ball("Camp Lamp", [x + size[0] / 2 + 4, 1.2, z], 1.2, [1, 0.7, 0.3], castShadows=False))
    return out


# --------------------------------------------------------------------------------------------- finale

STADIUM_COLORS = ([0.85, 0.15, 0.2], [0.12, 0.3, 0.75], [0.95, 0.95, 0.95], [0.98, 0.75, 0.1])


def finale_mode(mode) -> list[dict]:
    """Floodlight masts along the straights, alternating sides, their lamps lit over the deck."""
    out = []
    for index, piece, along in _along_straights(mode, 60, 20):
        side = 1 if (index + int(along / 60)) % 2 else -1
        at = piece.at(along, side * (mode.width / 2 + 3))
        top = DECK + at.lift + 12
        out.append({"name": "Floodlight", "transform": place(at.grounded(), 0), "children": [
            _prop("Mast", [0, top / 2, 0], [0.3, top], [0.75, 0.76, 0.8], shape="cylinder", solid=False),
            _prop("Lamps", [-side * 1.2, top, 0], [3.2, 1.4, 0.5], [1, 1, 0.9], solid=False, castShadows=False)]})
    return out


def finale_backdrop(level) -> list[dict]:
    """Grandstands full of colour facing the course, with banners on poles between them."""
    rng = random.Random(level.number)
    out = []
    for n, (x, z) in enumerate(_free_spots(level, 20, 40, 170, level.number)):
        facing = rng.uniform(0, 360)
        if n % 3 == 2:
            out.append({"name": "Banner Pole", "transform": {"position": [x, 0, z], "rotation": [0, facing, 0]},
                        "children": [_prop("Pole", [0, 8, 0], [0.25, 16], [0.8, 0.8, 0.82], shape="cylinder",
                                           solid=False),
                                     _prop("Banner", [1.8, 13, 0], [3.4, 5, 0.1], STADIUM_COLORS[n % 4],
                                           solid=False, pattern="checker", patternSize=0.8)]})
            continue
        width = rng.uniform(30, 50)
        out.append({"name": "Grandstand", "transform": {"position": [x, 0, z], "rotation": [0, facing, 0]},
                    "children": [_prop("Seats", [0, 5, 0], [width, 10, 14], STADIUM_COLORS[n % 4], shape="ramp",
                                       solid=False, pattern="stripes", patternSize=1.2),
                                 _prop("Roof", [0, 15, 5], [width + 2, 0.8, 8], [0.9, 0.9, 0.92], solid=False)]})
    return out


# -------------------------------------------------------------------------------------- training ground

TYRE = [0.12, 0.12, 0.13]
HANGAR_COLORS = ([0.55, 0.6, 0.55], [0.62, 0.58, 0.5], [0.5, 0.55, 0.62])


def training_mode(mode) -> list[dict]:
    """Stacks of old tyres on the grass beside the straights, alternating sides."""
    out = []
    for index, piece, along in _along_straights(mode, 35, 10):
        side = 1 if (index + int(along // 35)) % 2 else -1
        at = piece.at(along, side * (mode.width / 2 + 6))
        out.append({"name": "Tyre Stack", "transform": place(at.grounded(), 0), "children": [
            _prop("Tyre", [0, 0.35 + 0.7 * k, 0], [1.1, 0.7], TYRE if k % 2 else [0.9, 0.9, 0.92], shape="cylinder",
                  solid=False) for k in range(3)]})
    return out


def training_backdrop(level) -> list[dict]:
    """Hangars and a control tower round the practice field."""
    rng = random.Random(level.number)
    out = []
    for n, (x, z) in enumerate(_free_spots(level, 14, 40, 170, level.number)):
        if n == 0:
            out.append({"name": "Control Tower", "transform": {"position": [x, 0, z]}, "children": [
                _prop("Shaft", [0, 11, 0], [2.2, 22], [0.85, 0.85, 0.82], shape="cylinder", solid=False),
                _prop("Cab", [0, 23.5, 0], [8, 3, 8], [0.25, 0.4, 0.55], solid=False, pattern="grid",
                      patternSize=1.2)]})
            continue
        size = [rng.uniform(24, 36), rng.uniform(8, 12), rng.uniform(18, 26)]
        out.append(_prop("Hangar", [x, size[1] / 2, z], size, HANGAR_COLORS[n % 3], solid=False, pattern="stripes",
                         patternSize=1.5, castShadows=False))
    return out


# ------------------------------------------------------------------------------------------ coast road

SEA, SAND = [0.12, 0.42, 0.58], [0.88, 0.8, 0.58]


def coast_mode(mode) -> list[dict]:
    """A sand bar under every straight, with a palm on some of them."""
    out = []
    for index, piece in enumerate(mode.pieces):
        if piece.kind != "straight":
            continue
        mid = piece.at(piece.length / 2).grounded()
        out.append(_prop("Sand Bar", [0, 0, 0], [mode.width + 24, 0.6, piece.length + 10], SAND, solid=False,
                         castShadows=False) | {"transform": place(mid, 0.2)})
        if index % 2 == 0:
            at = piece.at(piece.length / 2, mode.width / 2 + 8).grounded()
            out.append({"name": "Palm", "transform": place(at, 0), "children": [
                _prop("Trunk", [0, 4, 0], [0.35, 8], [0.45, 0.32, 0.2], shape="cylinder", solid=False),
                _ball("Crown", [0, 8.4, 0], 2.4, [0.2, 0.55, 0.25])]})
    return out


def coast_backdrop(level) -> list[dict]:
    """The sea round the road, rocks and boats on it and a lighthouse."""
    points = _route_points(level)
    cx, cz = sum(p.x for p in points) / len(points), sum(p.z for p in points) / len(points)
    out = [_prop("Sea", [cx, 0.1, cz], [1600, 0.2, 1600], SEA, solid=False, castShadows=False)]
    rng = random.Random(level.number)
    for n, (x, z) in enumerate(_free_spots(level, 16, 45, 200, level.number)):
        if n == 0:
            out.append({"name": "Lighthouse", "transform": {"position": [x, 0, z]}, "children": [
                _prop("Tower", [0, 10, 0], [2.5, 20], [0.95, 0.95, 0.95], shape="cylinder", solid=False,
                      pattern="stripes", patternSize=2.5),
                _prop("Lamp", [0, 21, 0], [1.8, 2], [1, 0.9, 0.5], shape="cylinder", solid=False)]})
        elif n % 2:
            rock = _ball("Rock", [x, 0, z], rng.uniform(4, 9), [0.42, 0.4, 0.38])
            rock["transform"]["scale"] = [1, 0.5, 1]
            out.append(rock)
        else:
            out.append({"name": "Boat", "transform": {"position": [x, 0.6, z], "rotation": [0, rng.uniform(0, 180), 0]},
                        "children": [_prop("Hull", [0, 0, 0], [2.4, 1.2, 7], [0.9, 0.92, 0.95], solid=False),
                                     _prop("Sail", [0, 4, 0], [0.1, 6, 3.5], [0.95, 0.95, 0.9], solid=False)]})
    return out


SETTINGS = {"rooftops": (rooftops_mode, rooftops_backdrop), "works": (works_mode, works_backdrop),
            "fire": (fire_mode, fire_backdrop), "highway": (highway_mode, highway_backdrop)}
SETTINGS.update({"loop_park": (park_mode, park_backdrop), "yard": (yard_mode, yard_backdrop),
                 "canyon": (canyon_mode, canyon_backdrop), "finale": (finale_mode, finale_backdrop)})
SETTINGS.update({"training": (training_mode, training_backdrop), "coast": (coast_mode, coast_backdrop)})


class SceneryError(ValueError):
    pass


def check(name) -> None:
    if name is not None and name not in SETTINGS:
        raise SceneryError(f"scenery is one of {', '.join(sorted(SETTINGS))}, not {name!r}")


def mode_objects(level, mode) -> list[dict]:
    """What stands under one mode's decks."""
    setting = getattr(level, "scenery", None)
    if not setting:
        return []
    return [{"name": "Scenery", "children": SETTINGS[setting][0](mode)}]


def world_objects(level) -> list[dict]:
    """The backdrop both modes share."""
    setting = getattr(level, "scenery", None)
    if not setting:
        return []
    return [{"name": "Backdrop", "children": SETTINGS[setting][1](level)}]
