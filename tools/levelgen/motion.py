"""Moving obstacles of the level sources: the `moving` list of a straight, and police cars on patrol.

    moving = [{ kind = "slider", at = 30, travel = 14, period = 10 },   # a block sliding across the deck
              { kind = "pendulum", at = 50, swing = 70, period = 9 },   # a steel gate swinging across it
              { kind = "ball", at = 70, swing = 65, period = 9 },       # a wrecking ball on a chain
              { kind = "platform", travel = 9, period = 10, dwell = 5 }]  # a ferry in the piece's gap

Each one plays a keyframed clip (scenes/animations/motion_*.json, written by this module) on an animator that
steps with the physics, and its solid part is a kinematic body: the physics knows its speed, so it pushes the
car and carries what stands on it. While it is in the scripted driver's way, its clip shows a "Blocked" child;
the driver stops before it and goes when that child hides anew. `travel` is metres end to end, `period`
seconds of one cycle, `swing` degrees each way, `length` the chain or arm (metres), `dwell` the seconds the
platform lies in line with the deck. A police car entry with `patrol = M` drives M metres back and forth.
"""

import math

import hazards
from objects import box, place, renderer
from track import Piece

KINDS = {"slider", "pendulum", "ball", "platform"}
ENTRY_KEYS = {"kind", "at", "travel", "period", "swing", "length", "radius", "dwell", "size"}
DEFAULTS = {"slider": {"travel": 14.0, "period": 10.0, "size": [2.6, 1.6, 2.6]},
            "pendulum": {"swing": 70.0, "period": 9.0, "length": 8.0},
            "ball": {"swing": 65.0, "period": 9.0, "length": 9.0, "radius": 1.3},
            "platform": {"travel": 9.0, "period": 10.0, "dwell": 5.0}}
SAMPLES = 32  # keys per cycle of a swing or slide; linear between them
SIGNAL_STEPS = 240  # the "Blocked" child is worked out this finely over a cycle
CAR_HALF_WIDTH = 1.1
CLEARANCE = 0.8  # metres between the obstacle and the car's side for the lane to count as free
HOLD = 7.0  # the driver stops this far before an obstacle (before a platform's gap)
HOLD_SPEED = 8.0  # m/s the driver plans into that stop, so it stands there even when the way is free
APPROACH = 25.0  # metres of deck a stop needs before it: a car landing from a jump brakes on the ground only
START_ACCEL = 3.5  # m/s^2 the driver is assumed to gain from a stop, to check that a free window is long enough
CAR_LENGTH = 4.5
STEEL = [0.32, 0.34, 0.38, 1]
HAZARD_YELLOW = [1.0, 0.72, 0.1, 1]
PLATE = [2.6, 2.4, 0.5]  # the pendulum gate's plate
PATROL_PERIOD_PER_METRE = 0.9  # seconds of a police patrol cycle per metre travelled each way

CONTROLLERS: dict[str, dict] = {}  # name -> controller document, for generate.py to write


class MotionError(ValueError):
    pass


def check(piece: Piece, where: str) -> None:
    for index, entry in enumerate(piece.features.get("moving", [])):
        label = f"{where} moving {index + 1}"
        unknown = sorted(set(entry) - ENTRY_KEYS)
        if unknown or entry.get("kind") not in KINDS:
            raise MotionError(f"{label}: needs a kind ({', '.join(sorted(KINDS))}); unknown key(s) "
                              f"{', '.join(unknown) or 'none'}")
        if entry["kind"] == "platform":
            if not piece.gap or piece.drop:
                raise MotionError(f"{label}: a platform rides in a level gap before its piece; the piece has none")
        elif "at" not in entry:
            raise MotionError(f"{label}: needs at")
        elif piece.gap and entry["at"] - HOLD < APPROACH:
            raise MotionError(f"{label}: its stop lies {entry['at'] - HOLD:g} m after a landing; a car needs"
                              f" {APPROACH:g} m of deck to brake for it")
        params = _params(entry)
        if params["period"] <= 0 or params.get("dwell", 0) >= params["period"]:
            raise MotionError(f"{label}: the period must be positive and longer than the dwell")
    if piece.kind != "straight" and piece.features.get("moving"):
        raise MotionError(f"{where}: moving obstacles stand on straights")


def _params(entry: dict) -> dict:
    params = dict(DEFAULTS[entry["kind"]])
    params.update({k: v for k, v in entry.items() if k != "kind"})
    return params


# ------------------------------------------------------------------------------------------- the clips


def _times(period: float, steps: int) -> list[float]:
    return [period * k / steps for k in range(steps + 1)]


def _blocked_keys(period: float, blocked) -> list[dict]:
    """Keys of the "Blocked" child's active flag: on while `blocked(t)`, changing only where it flips."""
    keys, last = [], None
    for t in _times(period, SIGNAL_STEPS)[:-1]:
        state = bool(blocked(t))
        if state != last:
            keys.append({"time": round(t, 4), "value": state})
            last = state
    return keys


def _longest_free(period: float, blocked) -> float:
    """Seconds of the longest stretch of a cycle (wrapping round) with the way free."""
    steps = [not blocked(t) for t in _times(period, SIGNAL_STEPS)[:-1]]
    if all(steps):
        return period
    best = run = 0
    for free in steps + steps:
        run = run + 1 if free else 0
        best = max(best, run)
    return min(best, SIGNAL_STEPS) * period / SIGNAL_STEPS


def _controller(name: str, period: float, tracks: list[dict]) -> str:
    CONTROLLERS[name] = {
        "clips": {"cycle": {"length": period, "tracks": tracks}},
        "layers": [{"name": "Base", "default": "Cycle",
                    "states": [{"name": "Cycle", "clip": "cycle", "loop": True}], "transitions": []}]}
    return name


def _key_name(kind: str, params: dict, lane: float) -> str:
    parts = [kind] + [f"{params[k]:g}" for k in ("travel", "swing", "length", "radius", "period", "dwell")
                      if k in params] + [f"lane{lane:g}"]
    return "motion_" + "_".join(parts).replace(".", "p").replace("-", "m")


def _slide(params: dict) -> callable:
    half = params["travel"] / 2
    return lambda t: half * math.sin(2 * math.pi * t / params["period"])


def _swing(params: dict) -> callable:
    return lambda t: params["swing"] * math.sin(2 * math.pi * t / params["period"])


def _ferry(params: dict) -> callable:
    period, dwell, travel = params["period"], params["dwell"], params["travel"]
    return lambda t: 0.0 if t < dwell else travel * math.sin(math.pi * (t - dwell) / (period - dwell)) ** 2


# ------------------------------------------------------------------------------------------- the objects


def _kinematic(mass: float) -> dict:
    return {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False, "mass": mass}}


def _animator(controller: str) -> dict:
    return {"type": "Animator", "fields": {"controller": controller, "physics": True}}


def _blocked_child(ids) -> tuple[int, dict]:
    own = ids.take()
    return own, {"id": own, "name": "Blocked", "active": False}


def _hold(mode, ids, piece: Piece, along: float, signal: int) -> None:
    ctx = hazards._context(mode, ids)
    ctx.holds.append({"piece": piece, "along": along, "signal": signal, "fresh": True, "speed": HOLD_SPEED})


def _need_free(label: str, params: dict, blocked, distance: float) -> None:
    """Refuses an obstacle whose free window is too short for the driver to get through from its stop."""
    needed = math.sqrt(2 * distance / START_ACCEL) + 0.5
    free = _longest_free(params["period"], blocked)
    if free < needed:
        raise MotionError(f"{label}: the way is free for {free:.1f} s of each cycle; a car starting from the stop"
                          f" needs {needed:.1f} s (a longer period, travel or swing helps)")


def slider(piece: Piece, entry: dict, mode, ids, lane: float) -> dict:
    params = _params(entry)
    size = params["size"]
    offset = _slide(params)
    reach = size[0] / 2 + CAR_HALF_WIDTH + CLEARANCE
    blocked = lambda t: abs(offset(t) - lane) < reach  # noqa: E731
    _need_free(f"slider at {entry['at']}", params, blocked, HOLD + size[2] + CAR_LENGTH)
    signal, signal_object = _blocked_child(ids)
    name = _controller(_key_name("slider", params, lane), params["period"], [
        {"path": "Block", "position": [{"time": round(t, 4), "value": [round(offset(t), 3), size[1] / 2, 0]}
                                       for t in _times(params["period"], SAMPLES)]},
        {"path": "Blocked", "active": _blocked_keys(params["period"], blocked)}])
    _hold(mode, ids, piece, entry["at"] - HOLD, signal)
    block = {"name": "Block", "transform": {"position": [0, size[1] / 2, 0]},
             "components": [renderer(shape="box", size=list(size), color=HAZARD_YELLOW, pattern="stripes",
                                     patternSize=0.8), box(size), _kinematic(2500)]}
    return {"name": "Sliding Block", "transform": place(piece.at(entry["at"]), hazards.DECK),
            "components": [_animator(name)], "children": [block, signal_object]}


def _hanging(piece: Piece, entry: dict, mode, ids, lane: float, bob: dict, bob_half: float,
             drop: float) -> dict:
    """A gantry across the deck with an arm swinging from its beam; `bob` hangs at the arm's end."""
    params = _params(entry)
    angle = _swing(params)
    length = params["length"]
    reach = bob_half + CAR_HALF_WIDTH + CLEARANCE
    blocked = lambda t: abs(length * math.sin(math.radians(angle(t))) - lane) < reach  # noqa: E731
    _need_free(f"{entry['kind']} at {entry['at']}", params, blocked, HOLD + 2 * bob_half + CAR_LENGTH)
    signal, signal_object = _blocked_child(ids)
    name = _controller(_key_name(entry["kind"], params, lane), params["period"], [
        {"path": "Arm", "rotation": [{"time": round(t, 4), "value": [0, 0, round(angle(t), 3)]}
                                     for t in _times(params["period"], SAMPLES)]},
        {"path": "Blocked", "active": _blocked_keys(params["period"], blocked)}])
    _hold(mode, ids, piece, entry["at"] - HOLD, signal)
    pivot = length + drop
    half = mode.width / 2 + 1.0
    chain = {"name": "Chain", "transform": {"position": [0, -length / 2, 0]},
             "components": [renderer(shape="cylinder", radius=0.08, height=length, color=STEEL)]}
    arm = {"name": "Arm", "transform": {"position": [0, pivot, 0]},
           "children": [chain, dict(bob, transform={"position": [0, -length, 0]})]}
    frame = [{"name": f"{side} Post", "transform": {"position": [x, (pivot + 0.6) / 2, 0]},
              "components": [renderer(shape="box", size=[0.5, pivot + 0.6, 0.5], color=STEEL)]}
             for side, x in (("Left", -half), ("Right", half))]
    beam = {"name": "Beam", "transform": {"position": [0, pivot + 0.5, 0]},
            "components": [renderer(shape="box", size=[2 * half + 0.5, 0.4, 0.6], color=STEEL)]}
    return {"name": "Pendulum Gate" if entry["kind"] == "pendulum" else "Wrecking Ball",
            "transform": place(piece.at(entry["at"]), hazards.DECK),
            "components": [_animator(name)], "children": frame + [beam, arm, signal_object]}


def pendulum(piece: Piece, entry: dict, mode, ids, lane: float) -> dict:
    plate = {"name": "Plate", "components": [
        renderer(shape="box", size=PLATE, color=[0.9, 0.2, 0.15, 1], pattern="stripes", patternSize=0.6),
        box(PLATE), _kinematic(800)]}
    return _hanging(piece, entry, mode, ids, lane, plate, PLATE[0] / 2, PLATE[1] / 2 + 0.3)


def ball(piece: Piece, entry: dict, mode, ids, lane: float) -> dict:
    radius = _params(entry)["radius"]
    bob = {"name": "Ball", "components": [
        renderer(shape="sphere", radius=radius, color=[0.18, 0.18, 0.2, 1]),
        {"type": "SphereCollider", "fields": {"radius": radius}}, _kinematic(4000)]}
    return _hanging(piece, entry, mode, ids, lane, bob, radius, radius + 0.3)


def platform(piece: Piece, entry: dict, mode, ids, lane: float) -> dict:
    """A slab filling the gap before its piece, lying in line with the deck for `dwell` seconds, then sliding
    `travel` metres aside and back; the car waits for it and rides across."""
    params = _params(entry)
    offset = _ferry(params)
    blocked = lambda t: abs(offset(t)) > 0.3  # noqa: E731
    _need_free("platform", params, blocked, HOLD + piece.gap + CAR_LENGTH)
    signal, signal_object = _blocked_child(ids)
    size = [mode.width, 0.6, piece.gap - 0.4]
    name = _controller(_key_name("platform", params, 0), params["period"], [
        {"path": "Deck", "position": [{"time": round(t, 4), "value": [round(offset(t), 3), -size[1] / 2, 0]}
                                      for t in _times(params["period"], SAMPLES)]},
        {"path": "Blocked", "active": _blocked_keys(params["period"], blocked)}])
    # The stop lies on the piece before the gap, so the driver meets it before that piece's last point.
    before = mode.pieces[mode.pieces.index(piece) - 1]
    _hold(mode, ids, before, before.span - HOLD, signal)
    deck = {"name": "Deck", "layer": "Track", "transform": {"position": [0, -size[1] / 2, 0]},
            "components": [renderer(shape="box", size=size, color=HAZARD_YELLOW, pattern="checker", patternSize=2),
                           box(size), _kinematic(6000)]}
    at = piece.start.moved(-piece.gap / 2)
    return {"name": "Moving Platform", "transform": place(at, hazards.DECK), "components": [_animator(name)],
            "children": [deck, signal_object]}


BUILDERS = {"slider": slider, "pendulum": pendulum, "ball": ball, "platform": platform}


def piece_objects(piece: Piece, mode, ids, lane: float) -> list[dict]:
    """The moving obstacles of a piece; `lane` is the side of the centre line the driver keeps to there."""
    return [BUILDERS[entry["kind"]](piece, entry, mode, ids, lane) for entry in piece.features.get("moving", [])]


def patrol(car: dict, metres: float) -> dict:
    """A police car driving `metres` back and forth along the deck: a holder on the car's spot plays the clip,
    and the car's bumper becomes a kinematic body so it shoves what it meets."""
    period = max(2.0, PATROL_PERIOD_PER_METRE * metres * 2)
    params = {"travel": metres, "period": period}
    offset = _slide(params)
    name = _controller(_key_name("patrol", params, 0), period, [
        {"path": "Police Car", "position": [{"time": round(t, 4), "value": [0, 0, round(offset(t), 3)]}
                                            for t in _times(period, SAMPLES)]}])
    holder = {"name": "Police Patrol", "transform": car.pop("transform"), "components": [_animator(name)],
              "children": [car]}
    for child in car["children"]:
        if child["name"] == "Bumper":
            child["components"].append(_kinematic(1500))
    return holder
