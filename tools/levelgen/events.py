"""Set pieces of a mode that are not hazards: the `[[MODE.event]]` tables of a level source.

    [[easy.event]]
    kind = "street"      # a street on the ground beside a piece, with its own traffic driving along it
    piece = 4            # the piece it belongs to (1 is the first)
    side = -26           # metres right of the piece's centre line (negative: left)
    speed = 11           # m/s of its cars (optional)

The other kinds, with the keys they take besides `piece`:

    tunnel     at, length    walls and a roof over a straight; entering it fades the screen through black
    roadblock  at, gap       barriers from both edges of a straight, leaving `gap` metres open in the middle
    chase      lead, speed   a police car setting off from the start of a straight once the car is `lead`
                             seconds ahead of it, driving at `speed` m/s to near the straight's end
    bridge     wait          a bridge over the gap before its piece, dropping away `wait` s after the car
                             drives onto it
    prompt     at, side, text  a bollard at the deck's edge; touching it shows `text` for a few seconds

Every traffic car of a level with scenery ends in a `MenuTrigger` that removes it, at the far end of its run."""

import math

import levels as lv
import radar
from objects import box, call, place, renderer, rgba, show
from track import Piece, Pose

DECK = 10.0
EVENT_KEYS = {"kind", "piece", "at", "side", "length", "gap", "lead", "speed", "wait", "text"}
KINDS = {"street", "tunnel", "roadblock", "chase", "bridge", "prompt"}
STRAIGHT_ONLY = {"street", "tunnel", "roadblock", "chase", "prompt"}
STREET_SPEED = 11.0
STREET_OVERHANG = 60.0  # the street runs this far past both ends of its piece
TRAFFIC_COLORS = ([0.85, 0.75, 0.2], [0.2, 0.5, 0.85], [0.9, 0.9, 0.9], [0.75, 0.2, 0.18])
BARRIER = [0.95, 0.2, 0.15]
PROMPT_SECONDS = 3.0
CHASE_STOP = 22.0  # a chaser is gone this far before its straight's end, short of a kicker there
CHASE_REACH = 5.0  # metres from the chase start zone's near side to the car's middle, and a little more


class EventError(ValueError):
    pass


def source(table: dict, pieces: list[Piece], where: str) -> list[dict]:
    """The mode's events, checked against its pieces."""
    entries = table.get("event", [])
    for index, entry in enumerate(entries):
        here = f"{where} event {index + 1}"
        unknown = sorted(set(entry) - EVENT_KEYS)
        if unknown or entry.get("kind") not in KINDS or "piece" not in entry:
            raise EventError(f"{here}: needs a kind ({', '.join(sorted(KINDS))}) and a piece;"
                             f" unknown key(s) {', '.join(unknown) or 'none'}")
        if not 1 <= entry["piece"] <= len(pieces):
            raise EventError(f"{here}: there is no piece {entry['piece']}")
        piece = pieces[entry["piece"] - 1]
        if entry["kind"] in STRAIGHT_ONLY and piece.kind != "straight":
            raise EventError(f"{here}: a {entry['kind']} stands on a straight")
        if entry["kind"] == "bridge" and piece.gap <= 0:
            raise EventError(f"{here}: a bridge spans the gap before its piece, and piece {entry['piece']} has none")
    return entries


def _box_part(name: str, position, size, color, solid: bool = True, **extra) -> dict:
    components = [renderer(shape="box", size=list(size), color=rgba(color), **extra)]
    if solid:
        components.append(box(size))
    return {"name": name, "transform": {"position": list(position)}, "components": components}


def _zone(name: str, pose: Pose, size, actions: list) -> dict:
    return {"name": name, "transform": place(pose, DECK + size[1] / 2),
            "components": [box(size, trigger=True), lv.car_trigger(actions)]}


def _radar_id(children: list) -> int | None:
    centre = radar.named(children, "Radar Centre")
    return centre[0]["id"] if centre else None


# ------------------------------------------------------------------------------------------------ traffic


def traffic_car(own: int, name: str, pose: Pose, height: float, color, speed: float, lifetime: float) -> dict:
    """A car driving along its heading; its collider is on the root, so removing the root removes all of it."""
    return {"id": own, "name": name, "tag": "Traffic", "transform": place(pose, height),
            "components": [{"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False, "mass": 1500}},
                           box([1.9, 1.4, 4.2], center=[0, 0.7, 0]),
                           {"type": "KinematicMover", "fields": {"speed": speed, "lifetime": round(lifetime, 1)}}],
            "children": [_box_part("Body", [0, 0.55, 0], [1.9, 0.8, 4.2], color, solid=False),
                         _box_part("Cabin", [0, 1.2, -0.2], [1.7, 0.55, 2.0], [0.15, 0.2, 0.28], solid=False),
                         _box_part("Lamps", [0, 0.55, 2.11], [1.5, 0.12, 0.04], [1, 0.95, 0.7], solid=False,
                                   castShadows=False)]}


def traffic_end(pose: Pose, height: float, name: str = "Traffic End") -> dict:
    """Where a traffic car's run ends: the zone removes the whole car."""
    return {"name": name, "transform": place(pose, height + 2),
            "components": [box([8, 4, 3], trigger=True),
                           {"type": "MenuTrigger", "fields": {"tagsToDetect": ["Traffic"], "destroyObj": True}}]}


def street(piece: Piece, entry: dict, mode, ids, children) -> list[dict]:
    """A ground street beside a piece, one lane each way, with a spawner feeding each lane."""
    side = entry.get("side", 26)
    speed = entry.get("speed", STREET_SPEED)
    middle = piece.at(piece.length / 2, side)
    heading = middle.heading
    run = piece.span + 2 * STREET_OVERHANG
    road = {"name": "Street", "transform": place(middle.grounded(), 0.02), "components": [renderer(
        shape="box", size=[9, 0.04, run], color=[0.2, 0.2, 0.22, 1], pattern="lanes", patternSize=4.5,
        castShadows=False)]}
    out = [road]
    for lane, turn in ((2.2, 0.0), (-2.2, 180.0)):
        start = middle.moved(run / 2 if turn else -run / 2, lane)
        start = Pose(start.x, start.z, heading + turn)  # on the ground, whatever the deck's climb
        end = start.moved(run - 4)
        templates = [traffic_car(ids.take(), f"Street Car {k}", start, 0, color, speed + k, (run + 10) / (speed + k))
                     for k, color in enumerate(TRAFFIC_COLORS[:3] if turn == 0 else TRAFFIC_COLORS[1:])]
        out += [{"name": "Street Car Templates", "active": False, "children": templates},
                {"name": "Street Traffic", "components": [
                    {"type": "CarSpawner", "fields": {"Cars": [t["id"] for t in templates]}}]},
                traffic_end(end, 0.0, "Street End")]
    return out


def deck_traffic_ends(mode) -> list[dict]:
    """The deck traffic drives back towards the start of its piece; where it stops, each car is removed."""
    return [traffic_end(piece.at(lv.traffic_stop(piece, piece is mode.pieces[0]) + 1.5,
                                 piece.features["traffic"]["side"]), DECK)
            for piece in mode.pieces if "traffic" in piece.features]


# ---------------------------------------------------------------------------------------- set pieces


def tunnel(piece: Piece, entry: dict, mode, ids, children) -> list[dict]:
    at, length = entry.get("at", 0), entry.get("length", 60)
    centre = piece.at(at + length / 2)
    fade, lamps = ids.take(), ids.take()
    half = mode.width / 2 + 0.5
    concrete = [0.42, 0.42, 0.45]
    lamp_row = {"id": lamps, "name": "Tunnel Lamps", "active": False, "children": [
        _box_part("Lamp Strip", [side * (half - 0.3), 5.2, 0], [0.2, 0.2, length - 4], [1, 0.8, 0.4], solid=False,
                  castShadows=False) for side in (-1, 1)]}
    body = {"name": "Tunnel", "transform": place(centre, DECK), "children": [
        _box_part("Left Wall", [-half - 0.5, 3, 0], [1, 6, length], concrete),
        _box_part("Right Wall", [half + 0.5, 3, 0], [1, 6, length], concrete),
        _box_part("Roof", [0, 6.5, 0], [2 * half + 2, 1, length], concrete, solid=False),
        _box_part("Portal", [0, 7.4, -length / 2], [2 * half + 3, 1, 1.2], [0.95, 0.75, 0.1], solid=False,
                  pattern="stripes", patternSize=0.8),
        lamp_row]}
    # The screen goes dark at the portal and comes back once the tunnel's lamps are on.
    fader = {"id": fade, "name": "Tunnel Fade", "active": False, "components": [
        {"type": "Fade_Call", "fields": {"DeactivatePlayerCar": False, "fadeEvent": [show(lamps)]}}]}
    entrance = _zone("Tunnel Entrance", piece.at(max(at - 2, 0.5)), [mode.width + 2, 4, 2], [show(fade)])
    return [body, fader, entrance]


def roadblock(piece: Piece, entry: dict, mode, ids, children) -> list[dict]:
    gap = entry.get("gap", 4.4)
    span = (mode.width - gap) / 2
    strobes = ids.take()
    parts = [_box_part(f"{name} Barrier", [side * (gap / 2 + span / 2), 0.6, 0], [span, 1.2, 0.7], BARRIER,
                       pattern="stripes", patternSize=0.6) for name, side in (("Left", -1), ("Right", 1))]
    flash = {"id": strobes, "name": "Roadblock Lamps", "active": False, "children": [
        _box_part("Lamp", [side * (mode.width / 2 - 0.3), 1.4, 0], [0.3, 0.3, 0.3], colour, solid=False,
                  castShadows=False) for side, colour in ((-1, [1, 0.2, 0.2]), (1, [0.2, 0.4, 1]))]}
    lamps = {"name": "Roadblock Light Bar", "components": [{"type": "Shoot_", "fields": {"Lights_Obj": strobes}}],
             "children": [flash]}
    return [{"name": "Roadblock", "transform": place(piece.at(entry["at"]), DECK), "children": parts + [lamps]}]


def chase(piece: Piece, entry: dict, mode, ids, children) -> list[dict]:
    """A police car that sets off from the straight's start when the player is `lead` seconds ahead of it and
    drives to the straight's end; caught up with, the player is caught as by a parked one."""
    speed, lead = entry.get("speed", 16), entry.get("lead", 5)
    # The zone lies so that the car's middle is past `lead` seconds of the chaser's driving when it sets off.
    along = min(2 + lead * speed + CHASE_REACH, piece.length - 10)
    car = lv.police_car(piece.start.moved(2), ids)
    car["name"], car["active"] = "Police Chaser", False
    car["transform"] = place(piece.start.moved(2), DECK)  # facing the way the player drives
    car["children"] = [c for c in car["children"] if c["name"] not in ("Bumper", "Siren Zone")]
    for child in car["children"]:
        for grandchild in child.get("children", []):
            if grandchild["name"] == "Strobes":
                grandchild["active"] = True
        if child["name"] == "Siren":
            child["components"][0]["fields"]["playOnAwake"] = True
    car["components"] = [{"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False, "mass": 1800}},
                         box([1.9, 1.4, 4.2], center=[0, 0.7, 0]),
                         {"type": "KinematicMover",
                          "fields": {"speed": speed, "lifetime": round((piece.length - CHASE_STOP) / speed, 1)}},
                         *car["components"]]
    centre = _radar_id(children)
    seen = [call(centre, "Radar", "AddRadarObject", {"object": car["id"]})] if centre else []
    gone = [call(centre, "Radar", "RemoveRadarObject", {"object": car["id"]})] if centre else []
    # The chase runs once: a car put back before the zone after the chaser's run finds no zone to set it off.
    start = _zone("Chase Start", piece.at(along), [mode.width + 2, 4, 2], [show(car["id"])] + seen)
    start["id"] = ids.take()
    start["components"][1]["fields"]["TriggerEnterEvent"].append(show(start["id"], False))
    out = [car, start]
    if gone:
        out.append(_zone("Chase End", piece.at(piece.length - 2), [mode.width + 2, 4, 2], gone))
    return out


def bridge(piece: Piece, entry: dict, mode, ids, children) -> list[dict]:
    """Fills the gap before the piece; once the car is on it, the deck drops away after `wait` seconds."""
    deck, falling, dust, collapse = ids.take(), ids.take(), ids.take(), ids.take()
    span = piece.gap + 1.0
    centre = piece.start.moved(-piece.gap / 2)
    steel = [0.55, 0.3, 0.18]
    size = [mode.width, 0.6, span]
    girders = [_box_part("Girder", [side * (mode.width / 2 - 0.3), -0.9, 0], [0.4, 1.2, span], steel, solid=False)
               for side in (-1, 1)]
    planks = {"id": deck, "name": "Bridge Deck", "layer": "Track", "transform": place(centre, DECK - 0.3),
              "children": girders, "components": [
                  renderer(shape="box", size=size, color=rgba([0.5, 0.36, 0.22]), pattern="stripes",
                           patternSize=0.9), box(size)]}
    # Pitched nose-down, the mover carries the copy straight down; the child turns it back level.
    drop = {"id": falling, "name": "Falling Bridge", "active": False,
            "transform": {"position": [centre.x, DECK + centre.lift - 0.3, centre.z],
                          "rotation": [90, centre.heading, 0]},
            "components": [{"type": "KinematicMover", "fields": {"speed": 6, "lifetime": 2.5}}],
            "children": [{"name": "Planks", "transform": {"rotation": [-90, 0, 0]}, "components": [
                renderer(shape="box", size=size, color=rgba([0.45, 0.32, 0.2]), pattern="stripes",
                         patternSize=0.9)], "children": girders}]}
    cloud = {"id": dust, "name": "Bridge Dust", "active": False,
             "transform": {"position": [centre.x, DECK + centre.lift - 1, centre.z], "rotation": [-90, 0, 0]},
             "components": [{"type": "ParticleSystem", "fields": dict(
                 rate=90, lifetime=1.6, speed=4, spread=70, startSize=1.5, endSize=4, looping=False, duration=0.8,
                 startColor=[0.55, 0.45, 0.35, 0.8], endColor=[0.6, 0.55, 0.5, 0])}]}
    wait = entry.get("wait", 3.0)
    timer = {"id": collapse, "name": "Bridge Collapse", "active": False, "components": [
        {"type": "AutoObject", "fields": {"Time": wait, "Object": deck, "Active": False, "DeActivate": False}},
        {"type": "TimedEvent", "fields": {"waitTime": wait, "triggerEvent": [show(falling), show(dust)]}}]}
    river = {"name": "River", "transform": place(centre.grounded(), 0.03, 90), "components": [renderer(
        shape="box", size=[16, 0.05, 220], color=[0.16, 0.36, 0.5, 1], pattern="stripes", patternSize=6,
        castShadows=False)]}
    zone = _zone("Bridge Zone", piece.start.moved(-piece.gap + 0.5), [mode.width + 2, 4, 2], [show(collapse)])
    return [planks, drop, cloud, timer, zone, river]


def prompt(piece: Piece, entry: dict, mode, ids, children) -> list[dict]:
    """A bollard that juts into the deck; a touch shows a short line, which hides itself again."""
    panel = ids.take()
    side = math.copysign(1, entry.get("side", 1))
    at = piece.at(entry["at"], side * (mode.width / 2 - 0.2))
    canvas = {"name": "Prompt Canvas", "components": [
        {"type": "Canvas", "fields": {"referenceResolution": [1600, 900], "sortOrder": 6}}, {"type": "RectTransform"}],
        "children": [{"id": panel, "name": "Prompt Panel", "active": False, "components": [
            # Under the hazards' tip band (which ends 384 down), clear of the clock, the counter, the task line
            # and every driving control on every screen shape; a tip and a warning can show at once.
            {"type": "RectTransform", "fields": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                                                 "anchoredPosition": [0, -396], "sizeDelta": [760, 76]}},
            {"type": "Image", "fields": {"color": [0.75, 0.12, 0.08, 0.9], "cornerRadius": 20, "raycastTarget": False}},
            {"type": "TimedEvent", "fields": {"waitTime": PROMPT_SECONDS, "triggerEvent": [show(panel, False)]}}],
            "children": [{"name": "Label", "components": [
                {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-30, 0]}},
                {"type": "Text", "fields": {"text": entry["text"], "fontSize": 28, "bold": True}}]}]}]}
    bollard = {"name": "Warning Bollard", "transform": place(at, DECK), "children": [
        {"name": "Block", "transform": {"position": [0, 0.6, 0]}, "components": [
            renderer(shape="box", size=[0.9, 1.2, 0.9], color=rgba([0.95, 0.8, 0.1]), pattern="stripes",
                     patternSize=0.3), box([0.9, 1.2, 0.9]),
            {"type": "CollisionPrompt", "fields": {"Prompt": panel}}]}]}
    return [canvas, bollard]


BUILDERS = {"street": street, "tunnel": tunnel, "roadblock": roadblock, "chase": chase, "bridge": bridge,
            "prompt": prompt}


def mode_objects(mode, entries: list[dict], children: list, ids, with_traffic_ends: bool) -> list[dict]:
    """The objects of a mode's events, and the ends of its deck traffic."""
    out = deck_traffic_ends(mode) if with_traffic_ends else []
    for entry in entries:
        out += BUILDERS[entry["kind"]](mode.pieces[entry["piece"] - 1], entry, mode, ids, children)
    return out
