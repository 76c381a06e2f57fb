"""The eight cars: each levels/cars/carK.toml gives a car's name, price, paint, body, livery and tuning; from
it come the driven car prefab (scenes/prefabs/carK.json) and the car's drawn parts on the menu's turntable.

Car frame: +X right, +Y up, +Z forward, origin at the centre of the chassis box (the tuning's halfExtents).
Colours in a source are "#rrggbb" or the name of one of its [paint] colours.
"""

import copy
import dataclasses
import pathlib
import tomllib

from scene_json import round_floats

# Every key of the CarController tuning; a source gives them all, so a car never drives on a default by
# accident.
TUNING_KEYS = (
    "name", "mass", "halfExtents", "centreOfMass", "wheels", "wheelRadius", "wheelWidth",
    "suspensionRestLength", "suspensionTravel", "suspensionStiffness", "suspensionCompression",
    "suspensionRelaxation", "frictionSlip", "rollInfluence", "pitchInfluence", "drive", "maxEngineForce",
    "torqueCurve", "gearCount", "firstGearShare", "topSpeed", "reverseSpeed", "automatic", "shiftHoldTime",
    "brakeForce", "handbrakeForce", "handbrakeGrip", "steeringAngle", "steeringAtTopSpeed", "steeringSpeed",
    "downforce", "airControl", "airSpinDamping", "airUpright", "landingCushion", "boostForce", "boostTopSpeed",
)

# What every driven car carries besides its body and vehicle (read by CarControlInput, EngineSound, the HUD).
CONTROL_AXES = {
    "accelAxis": "Vertical",
    "steerAxis": "Horizontal",
    "ebrakeAxis": "Handbrake",
    "boostButton": "B",
    "pitchAxis": "Pitch",
    "rollAxis": "Roll",
}
ENGINE_AUDIO = {"clip": "engine_loop", "loop": True, "playOnAwake": True, "volume": 0.5, "outputGroup": "engine"}

LIGHT_DEPTH = 0.04
GLASS_DEPTH = 0.04


@dataclasses.dataclass
class Car:
    index: int
    name: str
    price: int
    source: dict
    tuning: dict

    def colour(self, value: str) -> str:
        paint = self.source.get("paint", {})
        if value.startswith("#"):
            return value
        if value not in paint:
            raise ValueError(f"car{self.index}: no paint colour \"{value}\"")
        return paint[value]


def load_cars(folder: pathlib.Path) -> list[Car]:
    cars = []
    for index in range(8):
        path = folder / f"car{index}.toml"
        with path.open("rb") as file:
            source = tomllib.load(file)
        tuning = source["tuning"]
        missing = [k for k in TUNING_KEYS if k not in tuning]
        unknown = [k for k in tuning if k not in TUNING_KEYS]
        if missing or unknown:
            raise ValueError(f"{path}: tuning lacks {missing}, has unknown {unknown}")
        cars.append(Car(index, source["name"], int(source["price"]), source, tuning))
    prices = [car.price for car in cars]
    if prices != sorted(prices):
        raise ValueError(f"car prices must rise with the car index: {prices}")
    return cars


# [SECTION] drawn parts


def renderer(shape: str, colour: str, shadows: bool = True, **fields) -> dict:
    fields = {"shape": shape, **fields, "color": colour}
    if not shadows:
        fields["castShadows"] = False
    return {"type": "MeshRenderer", "fields": fields}


def part(name: str, position, component: dict, rotation=None) -> dict:
    transform = {"position": list(position)}
    if rotation:
        transform["rotation"] = list(rotation)
    return {"name": name, "transform": transform, "components": [component]}


def box(car: Car, name: str, position, size, colour: str, rotation=None, shadows: bool = True, **extra) -> dict:
    return part(name, position, renderer("box", car.colour(colour), shadows, size=list(size), **extra), rotation)


def mirrored(make, name: str, x: float):
    """A left and a right copy of a part drawn by make(name, x)."""
    return [make(name + "L", -x), make(name + "R", x)]


def body_parts(car: Car) -> list[dict]:
    b = car.source["body"]
    w, h, l = b["size"]
    y = b.get("y", 0.1)
    parts = [box(car, "Body", (0, y, 0), (w, h, l), b.get("color", "body"))]
    if "sill" in b:  # the lower band of a two-tone body
        parts.append(box(car, "Sill", (0, y - h / 2 + b["sill"] / 2 - 0.01, 0), (w + 0.02, b["sill"], l + 0.02),
                         b.get("sillColor", "trim")))
    bumper = b.get("bumper", "#26272b")
    for name, z in (("BumperF", l / 2 + 0.05), ("BumperR", -l / 2 - 0.05)):
        parts.append(box(car, name, (0, y - h / 2 + 0.12, z), (w + 0.04, 0.18, 0.12), bumper))
    parts.append(box(car, "Grille", (0, y + 0.02, l / 2 + 0.01), (w * 0.45, h * 0.3, LIGHT_DEPTH), "#18191c"))
    return parts


def cabin_parts(car: Car) -> list[dict]:
    """Roof, pillars and glass: a windscreen and rear window on slopes, side windows on each flank."""
    if "cabin" not in car.source:
        return []
    c = car.source["cabin"]
    w, h, l = c["size"]
    z = c.get("z", 0.0)
    base = car.source["body"].get("y", 0.1) + car.source["body"]["size"][1] / 2
    y = base + h / 2
    roof_colour = c.get("roofColor", "body")
    glass = car.colour(c.get("glass", "glass"))
    slope = c.get("slope", 0.45)
    parts = [
        box(car, "Cabin", (0, y, z), (w - 0.06, h, l), roof_colour),
        box(car, "Roof", (0, base + h + 0.02, z), (w, 0.05, l + 0.08), roof_colour),
        # the sloped panes: a ramp rises toward +Z, so the windscreen is one turned about
        part("Windscreen", (0, y, z + l / 2 + slope / 2),
             renderer("ramp", glass, size=[w - 0.06, h, slope]), (0, 180, 0)),
    ]
    if c.get("rearWindow", True):
        parts.append(part("RearWindow", (0, y, z - l / 2 - slope * 0.35),
                          renderer("ramp", glass, size=[w - 0.06, h, slope * 0.7])))
    pane = (GLASS_DEPTH, h * 0.7, l * 0.42)
    for name, dz in (("WindowF", l * 0.23), ("WindowB", -l * 0.23)):
        parts += mirrored(lambda n, x, dz=dz: part(n, (x, y + h * 0.05, z + dz),
                                                      renderer("box", glass, size=list(pane))), name, w / 2 - 0.02)
    return parts


def lights(car: Car) -> list[dict]:
    b = car.source["body"]
    w, h, l = b["size"]
    y = b.get("y", 0.1)
    lamp = car.source.get("lights", {})
    x = w / 2 - 0.2
    head = lamp.get("head", "#fff3b3")
    tail = lamp.get("tail", "#e6120d")
    return [
        *mirrored(lambda n, sx: box(car, n, (sx, y + h * 0.15, l / 2 + 0.01), (0.32, 0.12, LIGHT_DEPTH), head,
                                    shadows=False), "Headlight", x),
        *mirrored(lambda n, sx: box(car, n, (sx, y + h * 0.2, -l / 2 - 0.01), (0.32, 0.1, LIGHT_DEPTH), tail,
                                    shadows=False), "Taillight", x),
    ]


def livery(car: Car) -> list[dict]:
    """The car's own extra parts: stripes, panels, number discs, light bars, cages..."""
    parts = []
    for item in car.source.get("livery", []):
        shape = item.get("shape", "box")
        fields = {k: v for k, v in item.items() if k not in ("name", "shape", "position", "rotation", "color",
                                                               "mirror", "shadows")}
        make = lambda n, x, item=item, fields=fields, shape=shape: part(
            n, (x, item["position"][1], item["position"][2]),
            renderer(shape, car.colour(item["color"]), item.get("shadows", True), **fields), item.get("rotation"))
        if item.get("mirror"):
            parts += mirrored(make, item["name"], abs(item["position"][0]))
        else:
            parts.append(make(item["name"], item["position"][0]))
    return parts


def wheel_centre(car: Car, wheel: dict) -> list[float]:
    x, y, z = wheel["position"]
    return [x, y - car.tuning["suspensionRestLength"], z]


def wheels(car: Car) -> list[dict]:
    w = car.source.get("wheels", {})
    radius = car.tuning["wheelRadius"]
    width = car.tuning["wheelWidth"] + 0.03
    turn = [0, 0, 90]
    objects = []
    for i, mount in enumerate(car.tuning["wheels"]):
        side = 1 if mount["position"][0] > 0 else -1
        objects.append({
            "name": f"Wheel{i}",
            "transform": {"position": wheel_centre(car, mount)},
            "children": [
                {"name": "Tyre", "transform": {"rotation": turn},
                 "components": [renderer("cylinder", car.colour(w.get("tyre", "#17171a")), radius=radius,
                                         height=width)]},
                {"name": "Rim", "transform": {"rotation": turn},
                 "components": [renderer("cylinder", car.colour(w.get("rim", "#c0c0c8")), False,
                                         radius=radius * 0.6, height=width + 0.02)]},
                {"name": "Hub", "transform": {"position": [side * (width / 2 + 0.015), 0, 0], "rotation": turn},
                 "components": [renderer("cylinder", car.colour(w.get("hub", "#3a3b40")), False,
                                         radius=radius * 0.22, height=0.02)]},
                # Spokes across the rim's face, so a turning wheel is seen to turn.
                *[{"name": f"Spoke{k}", "transform": {"position": [side * (width / 2 + 0.012), 0, 0],
                                                      "rotation": [angle, 0, 0]},
                   "components": [renderer("box", car.colour(w.get("hub", "#3a3b40")), False,
                                           size=[0.02, radius * 1.15, 0.07])]}
                  for k, angle in enumerate((0, 60, 120))],
            ],
        })
    return objects


def drawn_parts(car: Car) -> list[dict]:
    """The "Visual" object and the wheels "Wheel0".., as on the driven car and the menu's turntable."""
    visual = body_parts(car) + cabin_parts(car) + livery(car) + lights(car)
    return round_floats([{"name": "Visual", "children": visual}] + wheels(car))


# [SECTION] the driven car

# Particle systems the car's CarEffects runs (level/car_effects.h), by their object names. Each emits along
# its object's forward axis; "up" turns that axis to the sky.
UP, BACK_UP = [-90, 0, 0], [-30, 180, 0]
EFFECTS = {
    "TyreSmoke": {"rotation": UP, "fields": {
        "looping": True, "duration": 1, "rate": 40, "lifetime": 1.4, "speed": 1.2, "spread": 35, "startSize": 0.5,
        "endSize": 2.6, "startColor": [0.85, 0.85, 0.85, 0.55], "endColor": [0.75, 0.75, 0.75, 0], "gravity": -0.6}},
    "BoostFlame": {"rotation": [0, 180, 0], "fields": {
        "looping": True, "duration": 1, "rate": 260, "lifetime": 0.1, "speed": 4, "spread": 10, "startSize": 0.6,
        "endSize": 0.15, "startColor": [1, 0.9, 0.45, 1], "endColor": [1, 0.3, 0.05, 0]}},
    "SpeedLines": {"rotation": [0, 180, 0], "fields": {
        "looping": True, "duration": 1, "rate": 160, "lifetime": 0.8, "speed": 7, "spread": 75, "startSize": 0.1,
        "endSize": 0.25, "startColor": [1, 1, 1, 0.7], "endColor": [1, 1, 1, 0]}},
    "Dust": {"rotation": UP, "fields": {
        "looping": False, "duration": 0.12, "rate": 260, "lifetime": 1.1, "speed": 3, "spread": 80, "startSize": 0.6,
        "endSize": 2.8, "startColor": [0.72, 0.62, 0.46, 0.7], "endColor": [0.7, 0.62, 0.5, 0], "gravity": 1.5}},
    "Sparks": {"rotation": BACK_UP, "fields": {
        "looping": False, "duration": 0.1, "rate": 400, "lifetime": 0.45, "speed": 9, "spread": 60, "startSize": 0.14,
        "endSize": 0.05, "startColor": [1, 0.92, 0.5, 1], "endColor": [1, 0.4, 0.05, 0.4], "gravity": 12}},
}


def effect(name: str, kind: str, position) -> dict:
    effect = EFFECTS[kind]
    return {"name": name, "transform": {"position": list(position), "rotation": effect["rotation"]},
            "components": [{"type": "ParticleSystem", "fields": {"playOnAwake": False, **effect["fields"]}}]}


def effects(car: Car) -> list[dict]:
    half = car.tuning["halfExtents"]
    rear = [m["position"] for m in car.tuning["wheels"] if not m.get("front")]
    ground = min(wheel_centre(car, m)[1] for m in car.tuning["wheels"]) - car.tuning["wheelRadius"] + 0.05
    rear_z = min(p[2] for p in rear) if rear else -half[2]
    x = max(abs(p[0]) for p in rear) if rear else half[0]
    return [
        effect("TyreSmokeL", "TyreSmoke", (-x, ground, rear_z)),
        effect("TyreSmokeR", "TyreSmoke", (x, ground, rear_z)),
        effect("BoostFlame", "BoostFlame", (0, -half[1] * 0.3, -half[2] - 0.1)),
        effect("Dust", "Dust", (0, ground, 0)),
        # Ahead and above: the car and the camera rush through what it leaves hanging in the air.
        effect("SpeedLines", "SpeedLines", (0, 1.6, half[2] + 12)),
        effect("Sparks", "Sparks", (0, -half[1] * 0.5, half[2])),
    ]


def car_prefab(car: Car) -> dict:
    half = car.tuning["halfExtents"]
    # The chassis weighs what its Rigidbody says; the controller's tuning carries the rest.
    tuning = {k: copy.deepcopy(v) for k, v in car.tuning.items() if k != "mass"}
    components = [
        {"type": "Rigidbody", "fields": {"mass": car.tuning["mass"], "drag": 0, "angularDrag": 0.05}},
        {"type": "BoxCollider", "fields": {"size": [2 * v for v in half]}},
        {"type": "CarController", "fields": {"tuning": tuning, "jumpDetection": True}},
        {"type": "CarControlInput", "fields": dict(CONTROL_AXES)},
        {"type": "AudioSource", "fields": dict(ENGINE_AUDIO)},
        {"type": "EngineSound", "fields": {"topSpeed": round(car.tuning["topSpeed"] * 3.6)}},
        {"type": "Car_Position"},
        {"type": "CarEffects"},
    ]
    root = {"name": car.name, "tag": "Player", "layer": "Player", "components": components,
            "children": drawn_parts(car) + round_floats(effects(car))}
    return {"objects": [round_floats(root)]}
