"""Level scenes from the level sources levels/levelNN.toml (the format is described in docs/levels.md).

A source lists each mode's deck pieces in order; everything placed on the track (pillars, kickers, respawn
points, police, traffic, the finish, the celebration, the scripted driver's route) is derived here from those
pieces, so lengthening one piece moves everything after it."""

import math
import pathlib
import tomllib
from dataclasses import dataclass, field

import events
import hazards
import motion
import radar
import scenery
import story
from objects import box, call, place, renderer, rgba, show  # noqa: F401 (radar and story use them)
from scene_json import round_floats
from track import Piece, Pose, lay_out

DECK = 10.0  # height of every deck's surface above the ground
ORIGIN = Pose(0.0, 0.0, 0.0)  # where both modes' first piece starts
MODES = ("easy", "expert")
MODE_IDS = {"easy": (11, 12), "expert": (13, 14)}  # mode root, its celebration
GAME_MANAGER, LEVEL_HUD, CAMERA, SPAWN_POINT, CAR_TEMPLATES = 10, 20, 30, 50, 60
CAR_COUNT = 8
FIRST_FREE_ID = 1000
COUNTDOWN = {"id": LEVEL_HUD, "path": "InGame/Countdown"}

LOOK = {
    "sky": None,  # camera background; None keeps the engine's default
    "light_color": None,
    "ambient": None,
    "light_rotation": [50, -35, 0],
    "light_intensity": 1.05,
    "ground": [0.42, 0.62, 0.36],
    "pillar": [0.72, 0.7, 0.66],
    "kicker": [0.98, 0.72, 0.12],
    "zenith": [0.25, 0.55, 0.95],  # the sky straight up
    "horizon": [0.75, 0.88, 1.0],  # the sky at the horizon
    "fog": None,  # the haze's colour; None takes the horizon's
    "fog_start": 150,  # metres from the camera where the haze begins
    "draw_distance": 700,  # metres: the camera draws nothing farther, and the haze is full just before it
}
SHADOW_DISTANCE = 60  # metres of shadows in front of the camera: the car's and what it drives past
LEVEL_KEYS = {"three_stars", "two_stars", "countdown", "hint", "look", "story", "scenery", "fail_text"} | set(MODES)
MODE_KEYS = {"width", "color", "countdown", "hint", "piece", "event"} | radar.MODE_KEYS
PIECE_KEYS = {"straight", "curve", "radius", "bank", "gap", "kicker", "respawn", "police", "traffic", "hazards",
              "rise", "drop", "landing", "wall", "moving"}
FEATURE_KEYS = ("kicker", "respawn", "police", "traffic", "hazards", "landing", "wall", "moving")
POLICE_KEYS = {"at", "side", "patrol"}
RAMP_KEYS = {"length", "height"}
WALL_KEYS = {"side", "at", "length", "height", "width"}
LOWEST_DECK = 5.0  # metres above the ground a deck may sink to: a car on it stays clear of the fail zone's band
MAX_GRADE = 0.3  # steepest slope of a climb or drop (rise over length, the eased S is 1.5 times this mid-way)

KICKER_MARGIN = 0.5  # the kicker's lip stops this far short of its piece's end
FINISH_BEFORE_END = 12.0  # the finish line, from the end of the last piece
PLATFORM = (30.0, 1.0, 28.0)  # the finish platform after the last piece
PODIUM_AFTER_FINISH = 10.0
DODGE = 12.0  # no centre-line point of the driver's route this near a police car
ALONGSIDE = 6.0  # the driver holds its free lane this far before and after one (catch zone and a car's length)
CATCH_ZONE = [3.6, 2.5, 7.0]  # a police car's catch trigger
SIREN_ZONE = [24.0, 3.0, 60.0]  # the player inside it sets off the police car's lights and siren
DRIVER_TOP_SPEED = 22.0
CORNER_GRIP = 8.0  # m/s^2 of sideways pull the scripted driver allows itself in a curve
SPAWN_ALONG = 8.0  # metres into the first piece where the car starts
CAR_REACH = 2.5  # metres from a car's centre to its nose
# Metres of the first piece oncoming traffic never enters: a player may wait at the start (a tutorial, the
# opening cutscene), and a car driving through the spawn would knock theirs off the deck.
START_CLEAR = SPAWN_ALONG + CAR_REACH + 3.5
BANK_EASE = 0.2  # share of a banked arc, at each end, over which the bank eases in from flat
S_BEND_BANK_EASE = 0.45
SWERVE_SPEED = 15.0  # m/s past a police car, slow enough to change lanes between two of them
GROUND_MARGIN = 400.0  # ground beyond the farthest deck, so nothing reachable is open air
TRAFFIC_SPEED = 9.0
LANDING_CLEAR = 30.0  # metres after a jump's gap kept free of oncoming traffic, where the car comes down
TRAFFIC_COLORS = ([0.2, 0.45, 0.9, 1], [0.95, 0.85, 0.2, 1], [0.9, 0.35, 0.15, 1])
POLICE_CAUSES = ["Busted! The police caught you.", "Caught by the police!", "The police stopped your stunt run."]


class SourceError(ValueError):
    pass


@dataclass
class Mode:
    name: str  # "easy" or "expert"
    width: float
    color: list
    pieces: list[Piece]
    hints: list[tuple[float, str]]
    countdown: float | None = None
    radar: dict = field(default_factory=dict)  # minimap, billboards, signs, cutscene camera: read by radar.py
    events: list = field(default_factory=list)  # set pieces: read by events.py


@dataclass
class Level:
    number: int
    three_stars: float
    two_stars: float
    countdown: float
    look: dict
    modes: dict[str, Mode] = field(default_factory=dict)
    story: dict = field(default_factory=dict)  # the [story] table, read by story.py
    scenery: str | None = None  # the setting, read by scenery.py
    fail_text: str = "You fell off the track!"


# ---------------------------------------------------------------------------------------------- reading


def _check_keys(table: dict, allowed: set, where: str) -> None:
    unknown = sorted(set(table) - allowed)
    if unknown:
        raise SourceError(f"{where}: unknown key(s) {', '.join(unknown)}")


def _require(table: dict, key: str, where: str):
    if key not in table:
        raise SourceError(f"{where}: missing key {key}")
    return table[key]


def _piece(table: dict, where: str) -> Piece:
    _check_keys(table, PIECE_KEYS, where)
    if ("straight" in table) == ("curve" in table):
        raise SourceError(f"{where}: a piece is either straight = LENGTH or curve = ANGLE")
    features = {k: table[k] for k in FEATURE_KEYS if k in table}
    _check_stunts(table, where)
    if "straight" in table:
        if "radius" in table or "bank" in table:
            raise SourceError(f"{where}: radius and bank belong to curves")
        if table["straight"] <= 0:
            raise SourceError(f"{where}: a straight's length must be positive")
        piece = Piece("straight", length=table["straight"], gap=table.get("gap", 0.0), rise=table.get("rise", 0.0),
                      drop=table.get("drop", 0.0), features=features)
    else:
        if _require(table, "radius", where) <= 0 or table["curve"] == 0:
            raise SourceError(f"{where}: a curve needs a non-zero angle and a positive radius")
        piece = Piece("curve", angle=table["curve"], radius=table["radius"], bank=table.get("bank", 0.0),
                      gap=table.get("gap", 0.0), rise=table.get("rise", 0.0), drop=table.get("drop", 0.0),
                      features=features)
        if {"kicker", "police", "traffic", "landing", "wall"} & set(features):
            raise SourceError(f"{where}: kickers, landings, walls, police and traffic stand on straights")
    if abs(piece.rise) > MAX_GRADE * piece.span:
        raise SourceError(f"{where}: a rise of {piece.rise} m is too steep for {piece.span:.0f} m of deck")
    if piece.rise and "traffic" in features:
        raise SourceError(f"{where}: traffic drives on level straights")
    if piece.drop and not piece.gap:
        raise SourceError(f"{where}: a drop needs a gap before the piece")
    try:
        hazards.check(piece, where)
        motion.check(piece, where)
    except (hazards.HazardError, motion.MotionError) as error:
        raise SourceError(str(error)) from error
    for index, police in enumerate(features.get("police", [])):
        _check_keys(police, POLICE_KEYS, f"{where} police {index + 1}")
    return piece


def _check_stunts(table: dict, where: str) -> None:
    for key in ("kicker", "landing"):
        if key in table:
            _check_keys(table[key], RAMP_KEYS, f"{where} {key}")
            if _require(table[key], "length", where) <= 0 or _require(table[key], "height", where) <= 0:
                raise SourceError(f"{where} {key}: length and height must be positive")
    for index, wall in enumerate(table.get("wall", [])):
        _check_keys(wall, WALL_KEYS, f"{where} wall {index + 1}")
        for key in ("side", "at", "length", "height"):
            _require(wall, key, f"{where} wall {index + 1}")


def _check_heights(pieces: list[Piece], where: str) -> None:
    for index, piece in enumerate(pieces):
        low = min(piece.start.lift, piece.end.lift)
        if DECK + low < LOWEST_DECK:
            raise SourceError(f"{where} piece {index + 1}: the deck sinks to {DECK + low:.1f} m above the ground,"
                              f" below {LOWEST_DECK} m")


def _check_start_clear(first: Piece, where: str) -> None:
    """A tip's zone that takes in the car where it starts opens its band over the opening cutscene."""
    clear = SPAWN_ALONG + CAR_REACH + hazards.TIP_ZONE_DEPTH / 2
    for index, entry in enumerate(first.features.get("hazards", [])):
        if entry["kind"] == "tip" and entry["at"] <= clear:
            raise SourceError(f"{where} hazard {index + 1}: a tip at {entry['at']} m opens on the car at the start;"
                              f" put it past {clear:.0f} m")


def _hints(table: dict, where: str) -> list[tuple[float, str]]:
    hints = []
    for index, hint in enumerate(table.get("hint", [])):
        _check_keys(hint, {"at", "text"}, f"{where} hint {index + 1}")
        hints.append((_require(hint, "at", where), _require(hint, "text", where)))
    return hints


def _mode(name: str, table: dict, level_hints: list, where: str) -> Mode:
    _check_keys(table, MODE_KEYS, where)
    pieces = [_piece(p, f"{where} piece {i + 1}") for i, p in enumerate(_require(table, "piece", where))]
    if not pieces:
        raise SourceError(f"{where}: no pieces")
    if pieces[-1].kind != "straight":
        raise SourceError(f"{where}: the finish stands on a straight last piece")
    lay_out(pieces, ORIGIN)
    _check_heights(pieces, where)
    _check_start_clear(pieces[0], f"{where} piece 1")
    _check_traffic(pieces, where)
    mode = Mode(name, _require(table, "width", where), list(_require(table, "color", where)), pieces,
                _hints(table, where) or level_hints, table.get("countdown"))
    mode.radar = radar.source(table, where)
    try:
        mode.events = events.source(table, pieces, where)
    except events.EventError as error:
        raise SourceError(str(error)) from error
    return mode


def load_level(path: pathlib.Path) -> Level:
    with path.open("rb") as f:
        source = tomllib.load(f)
    where = path.name
    _check_keys(source, LEVEL_KEYS, where)
    look = dict(LOOK)
    _check_keys(source.get("look", {}), set(LOOK), f"{where} [look]")
    look.update(source.get("look", {}))
    level = Level(int(path.stem.removeprefix("level")), _require(source, "three_stars", where),
                  _require(source, "two_stars", where), _require(source, "countdown", where), look)
    level.story = story.check(source.get("story", {}), where)
    level.scenery = source.get("scenery")
    level.fail_text = source.get("fail_text", level.fail_text)
    try:
        scenery.check(level.scenery)
    except scenery.SceneryError as error:
        raise SourceError(f"{where}: {error}") from error
    hints = _hints(source, where)
    for name in MODES:
        level.modes[name] = _mode(name, _require(source, name, where), hints, f"{where} [{name}]")
    return level


def load_levels(source_dir: pathlib.Path) -> list[Level]:
    return [load_level(path) for path in sorted(pathlib.Path(source_dir).glob("level*.toml"))]


# --------------------------------------------------------------------------------------------- building


class Ids:
    def __init__(self):
        self._next = FIRST_FREE_ID

    def take(self) -> int:
        self._next += 1
        return self._next - 1


def car_trigger(actions: list) -> dict:
    return {"type": "CarTrigger", "fields": {"tagsToDetect": ["Player"], "TriggerEnterEvent": actions}}


def timed_event(name: str, wait: float, action: dict) -> dict:
    return {"name": name, "components": [{"type": "TimedEvent", "fields": {"waitTime": wait,
                                                                           "triggerEvent": [action]}}]}


def painted_box(name: str, position, size, color, **extra) -> dict:
    return {"name": name, "transform": {"position": list(position)},
            "components": [renderer(shape="box", size=list(size), color=color, **extra)]}


def in_s_bend(piece: Piece, mode: Mode) -> bool:
    """Whether a curve meets a curve that turns the other way: their banks flip through level at the seam."""
    index = next(k for k, p in enumerate(mode.pieces) if p is piece)
    neighbours = mode.pieces[max(0, index - 1):index] + mode.pieces[index + 1:index + 2]
    return piece.kind == "curve" and any(n.kind == "curve" and n.angle * piece.angle < 0 for n in neighbours)


def deck_shape(piece: Piece, mode: Mode) -> dict:
    """The renderer fields that give a piece's deck its shape."""
    if piece.kind == "straight":
        shape = {"shape": "track", "length": piece.length}
    else:
        # Where the bank flips sides, a short ease makes a crest at the seam that throws a fast car off line
        # and onto the rail; over most of the arc the roll stays within what the suspension follows.
        ease = S_BEND_BANK_EASE if in_s_bend(piece, mode) else BANK_EASE
        shape = {"shape": "curve", "curveRadius": piece.radius, "angle": piece.angle, "bank": piece.bank,
                 "bankEase": ease}
    if piece.rise:
        shape["rise"] = piece.rise
    return shape


def deck_piece(piece: Piece, mode: Mode) -> dict:
    shape = deck_shape(piece, mode)
    if "wall" in piece.features:
        shape["rails"] = False  # the car rides up the walls from the deck's edge
    return {"name": "Straight" if piece.kind == "straight" else "Curve", "layer": "Track",
            "transform": place(piece.start, DECK),
            "components": [renderer(**shape, width=mode.width, color=rgba(mode.color), pattern="lanes",
                                    patternSize=mode.width / 2), {"type": "MeshCollider"}]}


def finish_platform(mode: Mode) -> dict:
    at = mode.pieces[-1].end.moved(PLATFORM[2] / 2)
    return {"name": "Finish Platform", "layer": "Track", "transform": place(at, DECK - PLATFORM[1] / 2),
            "components": [renderer(shape="box", size=list(PLATFORM), color=[0.95, 0.95, 0.95, 1],
                                    pattern="checker", patternSize=2.5), box(PLATFORM)]}


def landing_starts(mode: Mode) -> list[Pose]:
    return [piece.start for piece in mode.pieces if piece.gap > 0]


def pillars(mode: Mode, look: dict) -> dict:
    """One pillar under every route point and under the near end of every deck after a jump."""
    points = [p for piece in mode.pieces for p in piece.route_points()] + landing_starts(mode)
    return {"name": "Pillars", "children": [pillar(DECK + p.lift - 0.5, p, look) for p in points]}


def pillar(height: float, p: Pose, look: dict) -> dict:
    return {"name": "Pillar", "transform": {"position": [p.x, height / 2, p.z]},
            "components": [renderer(shape="cylinder", radius=0.7, height=height, color=rgba(look["pillar"])),
                           {"type": "CapsuleCollider", "fields": {"radius": 0.7, "height": height}}]}


def kicker(piece: Piece, ramp: dict, mode: Mode, look: dict) -> dict:
    length, height = ramp["length"], ramp["height"]
    at = piece.at(piece.span - KICKER_MARGIN - length / 2)
    return {"name": "Kicker", "layer": "Track", "transform": place(at, DECK + height / 2),
            "components": [renderer(shape="ramp", size=[mode.width, height, length], color=rgba(look["kicker"]),
                                    pattern="checker", patternSize=2), {"type": "MeshCollider"}]}


def landing(piece: Piece, ramp: dict, mode: Mode, look: dict) -> dict:
    """A wedge at the near end of a deck after a jump, sloping down the way the car flies: it lands going
    downhill instead of slamming flat."""
    length, height = ramp["length"], ramp["height"]
    return {"name": "Landing", "layer": "Track", "transform": place(piece.at(length / 2), DECK + height / 2, 180),
            "components": [renderer(shape="ramp", size=[mode.width, height, length], color=rgba(look["kicker"]),
                                    pattern="checker", patternSize=2), {"type": "MeshCollider"}]}


def wall(piece: Piece, entry: dict, mode: Mode, look: dict) -> dict:
    """A wall ride: a slope rising from the deck's edge (the deck has no rail there), `side` 1 right, -1 left."""
    side = math.copysign(1.0, entry["side"])
    width = entry.get("width", 4.0)
    at = piece.at(entry["at"] + entry["length"] / 2, side * (mode.width / 2 + width / 2))
    return {"name": "Wall Ride", "layer": "Track", "transform": place(at, DECK + entry["height"] / 2, 90 * side),
            "components": [renderer(shape="ramp", size=[entry["length"], entry["height"], width],
                                    color=rgba(look["kicker"]), pattern="stripes", patternSize=2),
                           {"type": "MeshCollider"}]}


def respawn_point(piece: Piece, along: float, mode: Mode) -> dict:
    return {"name": "Respawn Point", "transform": place(piece.at(along), DECK + 1.5),
            "components": [box([mode.width + 2, 3, 2], trigger=True),
                           {"type": "RespawnTrigger", "fields": {"CarTag": "Player"}}]}


def police_car(pose: Pose, ids: Ids) -> dict:
    """A parked police car; when the player comes near, its light bar flashes and its siren sounds."""
    own, light_bar, strobes, siren = ids.take(), ids.take(), ids.take(), ids.take()
    visual = [
        painted_box("Body", [0, 0.6, 0], [1.9, 0.7, 4.2], [0.12, 0.12, 0.14, 1]),
        painted_box("Cabin", [0, 1.2, -0.2], [1.7, 0.55, 2.0], [0.15, 0.2, 0.28, 1]),
        painted_box("Doors", [0, 0.6, 0.2], [1.95, 0.3, 1.6], [0.95, 0.95, 0.95, 1]),
        painted_box("LightRed", [0.33, 1.58, -0.2], [0.6, 0.18, 0.3], [0.95, 0.1, 0.1, 1], castShadows=False),
        painted_box("LightBlue", [-0.33, 1.58, -0.2], [0.6, 0.18, 0.3], [0.1, 0.3, 1.0, 1], castShadows=False),
    ]
    flash = [painted_box("Strobe Red", [0.33, 1.6, -0.2], [0.7, 0.26, 0.4], [1, 0.55, 0.55, 1], castShadows=False),
             painted_box("Strobe Blue", [-0.33, 1.6, -0.2], [0.7, 0.26, 0.4], [0.6, 0.8, 1, 1], castShadows=False)]
    # Leaving and entering again restarts the flashing and the siren, as each starts whenever shown.
    alarm = [show(target, shown)
             for shown in (False, True) for target in (light_bar, siren)]
    return {"id": own, "name": "Police Car", "tag": "Police", "transform": place(pose, DECK, 180),
            "components": [{"type": "Animator", "fields": {"controller": "police"}},
                           {"type": "PoliceTrigger", "fields": {"Causes": POLICE_CAUSES}}],
            "children": [
                {"name": "Visual", "children": visual},
                {"id": light_bar, "name": "Light Bar",
                 "components": [{"type": "Shoot_", "fields": {"Lights_Obj": strobes}}],
                 "children": [{"id": strobes, "name": "Strobes", "active": False, "children": flash}]},
                {"id": siren, "name": "Siren", "components": [
                    {"type": "AudioSource", "fields": {"clip": "siren", "playOnAwake": False, "outputGroup": "sfx"}},
                    {"type": "playSound"}]},
                {"name": "Bumper", "components": [box([1.9, 1.4, 4.2], center=[0, 0.7, 0])]},
                {"name": "Siren Zone", "transform": {"position": [0, 1.5, 0], "rotation": [0, 0, 0]},
                 "components": [box(SIREN_ZONE, trigger=True), car_trigger(alarm)]},
                {"name": "Catch Zone", "transform": {"position": [0, 1, 0], "rotation": [0, 0, 0]},
                 "components": [box(CATCH_ZONE, trigger=True),
                                car_trigger([call(own, "PoliceTrigger", "Trigger")])]}]}


def traffic_stop(piece: Piece, first: bool) -> float:
    """Metres into the piece where its oncoming traffic ends: its start; past the landing after a jump (a car
    in the air cannot swerve); short of the car waiting at the start on the first piece."""
    if piece.gap:
        return LANDING_CLEAR
    return START_CLEAR if first else 0.0


def _check_traffic(pieces: list[Piece], where: str) -> None:
    for index, piece in enumerate(pieces):
        if "traffic" not in piece.features:
            continue
        stop = traffic_stop(piece, index == 0)
        if piece.features["traffic"]["at"] <= stop:
            reason = "after a jump" if piece.gap else "on the first piece"
            raise SourceError(f"{where} piece {index + 1}: traffic {reason} spawns beyond the first {stop:.0f} m")


def traffic(pose: Pose, along: float, speed: float, ids: Ids) -> list[dict]:
    """Oncoming cars spawned at `pose`, each living as long as it takes to drive `along` metres back."""
    spawner = ids.take()
    templates = []
    for index, color in enumerate(TRAFFIC_COLORS):
        templates.append({
            "id": ids.take(), "name": f"Traffic {index}", "tag": "Traffic", "transform": place(pose, DECK, 180),
            "components": [{"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False, "mass": 1500}},
                           box([1.9, 1.4, 4.2], center=[0, 0.7, 0]),
                           {"type": "KinematicMover", "fields": {"speed": speed,
                                                                 "lifetime": round(along / speed, 1)}}],
            "children": [
                painted_box("Body", [0, 0.55, 0], [1.9, 0.8, 4.2], color),
                painted_box("Cabin", [0, 1.2, -0.2], [1.7, 0.55, 2.0], [0.15, 0.2, 0.28, 1]),
                painted_box("LampL", [0.6, 0.55, 2.11], [0.3, 0.12, 0.04], [1, 0.95, 0.7, 1], castShadows=False),
                painted_box("LampR", [-0.6, 0.55, 2.11], [0.3, 0.12, 0.04], [1, 0.95, 0.7, 1], castShadows=False)]})
    return [{"name": "Traffic Templates", "active": False, "children": templates},
            {"id": spawner, "name": "Traffic", "components": [
                {"type": "CarSpawner", "fields": {"Cars": [t["id"] for t in templates]}}]}]


def piece_objects(piece: Piece, mode: Mode, look: dict, ids: Ids) -> list[dict]:
    """Everything a source puts on one piece, in the order a driver meets it."""
    features = piece.features
    out = []
    if "kicker" in features:
        out.append(kicker(piece, features["kicker"], mode, look))
    if "landing" in features:
        out.append(landing(piece, features["landing"], mode, look))
    out += [wall(piece, entry, mode, look) for entry in features.get("wall", [])]
    if "respawn" in features:
        out.append(respawn_point(piece, features["respawn"], mode))
    for police in features.get("police", []):
        car = police_car(piece.at(police["at"], police["side"]), ids)
        out.append(motion.patrol(car, police["patrol"]) if police.get("patrol") else car)
    if "traffic" in features:
        oncoming = features["traffic"]
        stop = traffic_stop(piece, piece is mode.pieces[0])
        out += traffic(piece.at(oncoming["at"], oncoming["side"]), oncoming["at"] - stop,
                       oncoming.get("speed", TRAFFIC_SPEED), ids)
    out += hazards.piece_hazards(piece, mode, ids)
    out += motion.piece_objects(piece, mode, ids, oncoming_free_lane(piece, mode.width))
    return out


def finish_line(mode: Mode) -> Pose:
    last = mode.pieces[-1]
    return last.at(last.span - FINISH_BEFORE_END)


def finish_objects(mode: Mode, celebration: int) -> list[dict]:
    at = finish_line(mode)
    half = mode.width / 2 + 1
    zone = {"name": "Finish Zone", "transform": place(at, DECK + 1.5),
            "components": [box([mode.width + 2, 4, 3], trigger=True), car_trigger([
                call(GAME_MANAGER, "GameManager", "callLevelComplete", {"float": 0.5}),
                call(GAME_MANAGER, "GameManager", "FinishLine"),
                show(celebration)])]}
    arch = {"name": "Finish Arch", "transform": place(at, DECK), "children": [
        painted_box("Left Post", [-half, 3.5, 0], [0.8, 7, 0.8], [0.95, 0.2, 0.2, 1]),
        painted_box("Right Post", [half, 3.5, 0], [0.8, 7, 0.8], [0.95, 0.2, 0.2, 1]),
        painted_box("Banner", [0, 7.2, 0], [mode.width + 2.8, 1.2, 0.8], [0.1, 0.1, 0.12, 1], pattern="checker",
                    patternSize=0.6)]}
    return [zone, arch]


def celebration(mode: Mode, own: int, ids: Ids) -> dict:
    at = finish_line(mode)
    burst = ids.take()
    podium_pose = place(at.moved(PODIUM_AFTER_FINISH), DECK + 1.4, 150)
    idle = [{"type": kind, "enabled": False} for kind in ("Rigidbody", "CarController", "EngineSound", "AudioSource")]
    podium = [{"id": ids.take(), "prefab": f"car{k}", "name": f"Podium Car {k}", "active": False, "tag": "Untagged",
               "transform": podium_pose, "overrides": [{"path": "", "components": idle}]} for k in range(CAR_COUNT)]
    fireworks = [{"name": f"Firework {k}",
                  "transform": {"position": [at.moved(0, side).x, height + at.lift, at.moved(0, side).z]},
                  "components": [{"type": "FireWorks", "fields": {"objToInstantiate": burst}}]}
                 for k, (side, height) in enumerate(((-9, DECK + 9), (0, DECK + 11), (9, DECK + 9)))]
    particles = {"rate": 140, "lifetime": 1.6, "speed": 11, "spread": 70, "startSize": 0.5, "endSize": 0.15,
                 "startColor": [1, 0.85, 0.3, 1], "endColor": [1, 0.2, 0.5, 0], "gravity": 6, "looping": False,
                 "duration": 0.6}
    return {"id": own, "name": "Celebration", "active": False, "children": [
        {"name": "Effect Templates", "active": False, "children": [
            {"id": burst, "name": "Firework Burst", "transform": {"rotation": [-90, 0, 0]},
             "components": [{"type": "ParticleSystem", "fields": particles}]}]},
        {"name": "EndingShashka", "components": [
            {"type": "AudioSource", "fields": {"clip": "whoosh", "playOnAwake": True, "outputGroup": "sfx"}},
            {"type": "EndingShashka", "fields": {"cars": [car["id"] for car in podium]}}], "children": podium},
        *fireworks]}


def swerve_past(police_side: float, width: float) -> float:
    """Side of the centre line the driver passes a police car on: the middle of the free lane between the
    catch zone and the far edge of the deck."""
    free = width / 2 - abs(police_side) + CATCH_ZONE[0] / 2
    return -math.copysign(free / 2, police_side)


def oncoming_free_lane(piece: Piece, width: float) -> float:
    """Side of the centre line the driver keeps to on a piece with oncoming traffic: the middle of the other
    lane, so a car met at any moment of the drive passes with room to spare."""
    oncoming = piece.features.get("traffic")
    return -math.copysign(width / 4, oncoming["side"]) if oncoming else 0.0


def piece_route(piece: Piece) -> list[tuple[float, Pose]]:
    points = piece.route_points()
    return [(piece.span * k / len(points), p) for k, p in enumerate(points, 1)]


def piece_speed(piece: Piece) -> float:
    """What the scripted driver aims to hold on a piece: the top speed, or what the curve's radius allows."""
    if piece.kind == "curve":
        return min(DRIVER_TOP_SPEED, math.sqrt(CORNER_GRIP * piece.radius))
    return DRIVER_TOP_SPEED


def driver_route(mode: Mode) -> list[tuple[Pose, float]]:
    """The scripted driver's waypoints with the speed to hold into each: each piece's route points, a swerve
    around each police car, and a last point on the finish platform. A piece's last point takes the next
    piece's speed, so the car has slowed by the time a curve begins."""
    route = []
    for index, piece in enumerate(mode.pieces):
        police_cars = piece.features.get("police", [])
        after = mode.pieces[index + 1] if index + 1 < len(mode.pieces) else None
        speed = piece_speed(piece)
        # A centre-line point inside a swerve would make the driver jink across the deck.
        lane = oncoming_free_lane(piece, mode.width)
        points = [(along, piece.at(along, lane) if lane else p, speed) for along, p in piece_route(piece)
                  if all(abs(along - police["at"]) > DODGE + police.get("patrol", 0) / 2 for police in police_cars)]
        if points and after and points[-1][0] >= piece.span - 1e-6:
            points[-1] = (*points[-1][:2], min(speed, piece_speed(after)))
        for police in police_cars:
            swerve = swerve_past(police["side"], mode.width)
            reach = ALONGSIDE + police.get("patrol", 0) / 2
            points += [(police["at"] + d, piece.at(police["at"] + d, swerve), SWERVE_SPEED) for d in (-reach, 0, reach)]
        points += hazards.route_holds(piece, mode, lane)
        route += [(p, v) for _, p, v in sorted(points, key=lambda point: point[0])]
    route.append((mode.pieces[-1].end.moved(FINISH_BEFORE_END), DRIVER_TOP_SPEED))
    return route


def test_driver(mode: Mode) -> dict:
    route = driver_route(mode)
    return {"name": "Test Driver", "components": [{"type": "WaypointDriver", "enabled": False, "fields": {
        "waypoints": [[p.x, DECK + p.lift, p.z] for p, _ in route], "speeds": [v for _, v in route], "loop": False,
        "reach": 8, "topSpeed": DRIVER_TOP_SPEED, **hazards.driver_holds(mode, route)}}]}


def mode_root(level: Level, mode: Mode, ids: Ids) -> dict:
    own, party = MODE_IDS[mode.name]
    track = [deck_piece(piece, mode) for piece in mode.pieces] + [finish_platform(mode)]
    children = [{"name": "Track", "children": track}, pillars(mode, level.look)] + scenery.mode_objects(level, mode)
    for index, piece in enumerate(mode.pieces):
        try:
            children += piece_objects(piece, mode, level.look, ids)
        except motion.MotionError as error:
            raise SourceError(f"level{level.number:02d}.toml [{mode.name}] piece {index + 1}: {error}") from error
    children += finish_objects(mode, party)
    children += [timed_event("Task Hint", at, call(GAME_MANAGER, "GameManager", "Change_Task", {"text": text}))
                 for at, text in mode.hints]
    children += [celebration(mode, party, ids), test_driver(mode)]
    if mode.countdown is not None:
        children.append(timed_event(f"{mode.name.capitalize()} Time Limit", 0,
                                    call(COUNTDOWN, "countDownTimer", "SetTime", {"float": mode.countdown})))
    children += radar.mode_objects(mode, mode.radar, children, ids, level.look["ground"])
    children += events.mode_objects(mode, mode.events, children, ids, with_traffic_ends=level.scenery is not None)
    return {"id": own, "name": f"{mode.name.capitalize()}Mode", "children": children}


def play_area(level: Level) -> tuple[list[float], list[float]]:
    """Centre and size (x, z) of the ground: every deck of both modes and a wide margin round them."""
    points = [p for mode in level.modes.values() for piece in mode.pieces for p in [piece.start] + piece.route_points()]
    xs, zs = [p.x for p in points], [p.z for p in points]
    centre = [round((min(xs) + max(xs)) / 2), round((min(zs) + max(zs)) / 2)]
    size = [math.ceil((max(xs) - min(xs) + 2 * GROUND_MARGIN) / 100) * 100,
            math.ceil((max(zs) - min(zs) + 2 * GROUND_MARGIN) / 100) * 100]
    return centre, size


def world_objects(level: Level) -> list[dict]:
    look = level.look
    light = {"intensity": look["light_intensity"], "shadowDistance": SHADOW_DISTANCE}
    if look["light_color"]:
        light["color"] = rgba(look["light_color"])
    if look["ambient"]:
        light["ambient"] = rgba(look["ambient"])
    camera = {"fieldOfView": 62, "farClip": look["draw_distance"]}
    atmosphere = {"zenith": rgba(look["zenith"]), "horizon": rgba(look["horizon"]),
                  "fogColor": rgba(look["fog"] or look["horizon"]), "fogStart": look["fog_start"],
                  "fogEnd": look["draw_distance"] * 0.95}
    if look["sky"]:
        camera["background"] = rgba(look["sky"])
    (cx, cz), (sx, sz) = play_area(level)
    # The ground is solid (its collider's top is the grass) and the fail zone covers the band a car lying on
    # it occupies, so leaving the deck ends in a crash on the grass and a failed level.
    ground = {"name": "Ground", "transform": {"position": [cx, 0, cz]}, "components": [
        renderer(shape="plane", size=[sx, 1, sz], color=rgba(look["ground"]), pattern="grass", patternSize=6,
                 castShadows=False), box([sx, 2, sz], center=[0, -1, 0])]}
    fail = {"name": "Fail Zone", "transform": {"position": [cx, 1.5, cz], "rotation": [0, 0, 0]}, "components": [
        box([sx, 5, sz], trigger=True),
        car_trigger([call(GAME_MANAGER, "GameManager", "callLevelFail", {"text": level.fail_text})])]}
    spawn = ORIGIN.moved(SPAWN_ALONG)
    return [
        {"name": "Directional Light", "transform": {"rotation": list(look["light_rotation"])},
         "components": [{"type": "Light", "fields": light}, {"type": "Atmosphere", "fields": atmosphere}]},
        {"id": CAMERA, "name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 14, -8]},
         "components": [{"type": "Camera", "fields": camera},
                        {"type": "CarCamera", "fields": {"distance": 8, "height": 3.2}}]},
        ground, fail, *scenery.world_objects(level),
        {"id": SPAWN_POINT, "name": "Spawn Point", "transform": {"position": [spawn.x, DECK + 0.9, spawn.z]}},
        {"id": CAR_TEMPLATES, "name": "Car Templates", "active": False, "children": [
            {"id": CAR_TEMPLATES + 1 + k, "prefab": f"car{k}", "name": f"Car {k}"} for k in range(CAR_COUNT)]},
    ]


def controller_objects(level: Level) -> list[dict]:
    """The level controller and the HUD instance with the bindings between them and the scene."""
    game_manager = {"id": GAME_MANAGER, "name": "GameManager", "components": [{"type": "GameManager", "fields": {
        "Activatecheck": True, "EasyMode": MODE_IDS["easy"][0], "ExpertMode": MODE_IDS["expert"][0],
        "_threeStars": level.three_stars, "_twoStars": level.two_stars, "levelEnemies": hazards.kill_target(level),
        "GameStartEvent": [call(GAME_MANAGER, "GameManager", "timer", {"bool": True}),
                           call(LEVEL_HUD, "UIController", "CheckTutorial")]}}]}
    hud = {"id": LEVEL_HUD, "prefab": "level_hud", "name": "LevelHUD", "overrides": [
        {"path": "", "components": [{"type": "PlayerCarSpawner", "fields": {
            "vehicles": [CAR_TEMPLATES + 1 + k for k in range(CAR_COUNT)], "spawnPoint": SPAWN_POINT,
            "cam": CAMERA}}]},
        {"path": COUNTDOWN["path"], "components": [{"type": "countDownTimer", "fields": {
            "totalTime": level.countdown,
            "Ce": [call(COUNTDOWN, "countDownTimer", "SetEnabled", {"bool": False}),
                   call(GAME_MANAGER, "GameManager", "callLevelFail", {"text": "Time's up!"})]}}]}]}
    return [game_manager, hud]


def level_scene(level: Level) -> dict:
    ids = Ids()
    modes = [mode_root(level, level.modes[name], ids) for name in MODES]
    objects = world_objects(level) + modes + controller_objects(level)
    story.add_story(level, objects)
    return round_floats({"objects": objects}, 3)
