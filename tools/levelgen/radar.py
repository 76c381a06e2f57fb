"""The minimap and radar of a mode, billboard scenery, signs that turn to the camera and the shaken cutscene
camera, from a mode's [MODE.radar], [[MODE.billboard]], [[MODE.sign]] and [MODE.shake_camera] tables.

    [easy.radar]
    track = ["Fire", "Finish Zone"]  # names of the mode's objects that carry a blip from the start
    range = 90                       # metres; beyond it a blip is pinned to the rim of the map
    police = true                    # each police car joins the radar as the car nears it, leaves once passed

    [[easy.billboard]]               # flat props that always face the camera
    kind = "tree"                    # "tree" on the ground, "person" on the deck
    piece = 1                        # the piece they stand by (1 = the first)
    at = [10, 30]                    # metres along it, one prop each
    side = -9                        # metres right of the centre line (negative: left)

    [[easy.sign]]                    # a board on a post that turns to the main camera
    piece = 1
    at = 30
    side = -8

    [easy.shake_camera]              # a cutscene camera, shown and shaken when an object of the mode is shown
    target = "Exploding Truck"       # the object it looks at
    cue = "Explosion"                # the object inside it whose showing starts the cutscene
    offset = [14, 9, -12]            # where it stands from the target, metres
    seconds = 2                      # how long it replaces the follow camera
"""

import math

import levels as lv

MODE_KEYS = {"radar", "billboard", "sign", "shake_camera"}
RADAR_KEYS = {"track", "range", "police"}
BILLBOARD_KEYS = {"kind", "piece", "at", "side"}
SIGN_KEYS = {"piece", "at", "side"}
SHAKE_KEYS = {"target", "cue", "offset", "seconds"}

MAP_HEIGHT = 120.0  # the minimap camera above the deck
BLIP_RADIUS = 6.0
# The map's place on the screen: on the left, under the top banner and the pause button and above the
# steering arrows, beneath the pause panel when that opens. Square on a 16:9 screen.
MAP_POS = [0.017, 0.262]
MAP_SIZE = [0.16, 0.2844]
MAP_TEXTURE = "MiniMap"
MAP_TRACK_LIFT = 0.4  # the map's track lies this far over the deck, under the blips
MAP_TRACK_COLORS = ([0.95, 0.93, 0.85], [0.1, 0.1, 0.12])  # light for a dark ground, dark for a light one
POLICE_SEEN_BEFORE = 45.0  # metres before a police car where it joins the radar
POLICE_GONE_AFTER = 12.0  # and after it, where it leaves
LOOK_ABOVE = 4.0  # the cutscene camera aims this far above its target, where an explosion throws it
TREE_GREENS = ([0.2, 0.5, 0.22, 1], [0.28, 0.58, 0.2, 1], [0.16, 0.42, 0.25, 1])
SHIRTS = ([0.9, 0.25, 0.2, 1], [0.2, 0.45, 0.9, 1], [0.95, 0.8, 0.2, 1], [0.3, 0.75, 0.4, 1], [0.85, 0.4, 0.8, 1])


def source(table: dict, where: str) -> dict:
    """The tables of a mode this module reads, checked."""
    out = {key: table[key] for key in MODE_KEYS if key in table}
    lv._check_keys(out.get("radar", {}), RADAR_KEYS, f"{where} radar")
    for index, prop in enumerate(out.get("billboard", [])):
        lv._check_keys(prop, BILLBOARD_KEYS, f"{where} billboard {index + 1}")
        if prop.get("kind") not in ("tree", "person"):
            raise lv.SourceError(f"{where} billboard {index + 1}: kind is \"tree\" or \"person\"")
    for index, sign in enumerate(out.get("sign", [])):
        lv._check_keys(sign, SIGN_KEYS, f"{where} sign {index + 1}")
    lv._check_keys(out.get("shake_camera", {}), SHAKE_KEYS, f"{where} shake_camera")
    return out


def mode_objects(mode, tables: dict, children: list, ids, ground) -> list[dict]:
    """Objects to add to a mode's root, given the children it already has (which tracked objects get ids);
    `ground` is the level's ground colour, which the minimap shows around the track."""
    out = [obj for index, prop in enumerate(tables.get("billboard", []))
           for obj in billboards(mode, prop, index)]
    out += [sign(mode, table, index) for index, table in enumerate(tables.get("sign", []))]
    if "shake_camera" in tables:
        out += shake_camera(tables["shake_camera"], children, mode.name, ids)
    if "radar" in tables:
        out += minimap(mode, tables["radar"], children, ids, ground)
    return out


# ------------------------------------------------------------------------------------------------ radar


def named(children: list, name: str) -> list[dict]:
    found = []
    for child in children:
        if child.get("name") == name:
            found.append(child)
        found += named(child.get("children", []), name)
    return found


def with_id(obj: dict, ids) -> int:
    if "id" not in obj:
        obj["id"] = ids.take()
    return obj["id"]


def tracked_objects(table: dict, children: list, where: str) -> list[dict]:
    out = []
    for name in table.get("track", []):
        found = named(children, name)
        if not found:
            raise lv.SourceError(f"{where} radar: no object named \"{name}\" to track")
        out += found
    return out


def leave_when_done(tracked: dict, radar: int) -> None:
    """A finished item (a fire put out) takes itself off the radar."""
    for component in tracked.get("components", []):
        if component["type"] == "ItemOnDead":
            component.setdefault("fields", {}).setdefault("ThisItem", []).append(
                lv.call(radar, "Radar", "RemoveRadarObject", {"object": tracked["id"]}))


def blip_template(own: int) -> dict:
    # No collider: a blip is a picture for the radar camera, nothing a car can touch.
    return {"id": own, "name": "Radar Blip", "active": False, "layer": "Invisible", "children": [
        {"name": "radarSprite", "layer": "Invisible", "transform": {"position": [0, 2, 0]}, "components": [
            lv.renderer(shape="cylinder", radius=BLIP_RADIUS, height=0.4, color=[1, 0.28, 0.12, 1],
                        castShadows=False)]}]}


def player_marker() -> dict:
    # The radar centre follows the car, so the car is always the middle of the map.
    return {"name": "Player Marker", "layer": "Radar", "transform": {"position": [0, 3, 0]}, "components": [
        lv.renderer(shape="cylinder", radius=BLIP_RADIUS * 0.8, height=0.4, color=[0.35, 0.75, 1, 1],
                    castShadows=False)]}


def minimap(mode, table: dict, children: list, ids, ground) -> list[dict]:
    where = f"[{mode.name}]"
    radar, pivot, template, material = ids.take(), ids.take(), ids.take(), ids.take()
    reach = table.get("range", 90)
    tracked = tracked_objects(table, children, where)
    for obj in tracked:
        with_id(obj, ids)
        leave_when_done(obj, radar)
    rig = {"name": "Minimap Rig", "children": [
        {"name": "Minimap Camera", "transform": {"position": [0, lv.DECK + MAP_HEIGHT, 0], "rotation": [90, 0, 0]},
         "components": [
             {"type": "Camera", "fields": {
                 "orthographic": True, "orthographicSize": reach + BLIP_RADIUS + 1, "nearClip": 1,
                 "farClip": MAP_HEIGHT + 40, "culling": ["Radar", "Track"],
                 "targetTexture": MAP_TEXTURE, "background": lv.rgba(ground)}},
             {"type": "miniCameraScript"}]},
        {"id": radar, "name": "Radar Centre", "transform": {"position": [0, lv.DECK, 0]}, "components": [
            {"type": "miniCameraScript"},
            {"type": "Radar", "fields": {"trackedObjects": [obj["id"] for obj in tracked],
                                         "radarTemplate": template, "switchDistance": reach,
                                         "helpPivot": pivot}}],
         "children": [{"id": pivot, "name": "Radar Pivot"}, player_marker()]},
        {"id": material, "name": "Minimap Screen", "components": [
            {"type": "ScreenMaterial", "fields": {"cornerRadius": 0.5, "borderWidth": 4,
                                                  "borderColor": [1, 1, 1, 0.85]}},
            {"type": "GUIManager", "fields": {"MiniMapTexture": MAP_TEXTURE, "MiniMapMaterial": material,
                                              "_Pos": MAP_POS, "_Size": MAP_SIZE}}]},
        blip_template(template), map_track(mode, ground)]}
    out = [rig]
    if table.get("police"):
        out += police_zones(mode, children, radar, ids)
    return out


def luminance(color) -> float:
    """Relative luminance of an sRGB colour, as contrast ratios are reckoned."""
    def linear(c: float) -> float:
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in color[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b) -> float:
    light, dark = sorted((luminance(a), luminance(b)), reverse=True)
    return (light + 0.05) / (dark + 0.05)


def map_track(mode, ground) -> dict:
    """The deck as the minimap draws it: the same pieces, flat, in the colour that stands out most from the
    level's ground. The deck's own colour may be as dark as the ground (the night canyon)."""
    color = max(MAP_TRACK_COLORS, key=lambda c: contrast(c, ground))
    return {"name": "Minimap Track", "layer": "Radar", "children": [
        {"name": "Map Piece", "layer": "Radar", "transform": lv.place(piece.start, lv.DECK + MAP_TRACK_LIFT),
         "components": [lv.renderer(**lv.deck_shape(piece, mode), width=mode.width, thickness=0.1, rails=False,
                                    color=lv.rgba(color), castShadows=False)]}
        for piece in mode.pieces]}


def police_zones(mode, children: list, radar: int, ids) -> list[dict]:
    """A zone before each police car puts it on the radar, one past it takes it off."""
    cars = named(children, "Police Car")
    spots = [(piece, police["at"]) for piece in mode.pieces for police in piece.features.get("police", [])]
    out = []
    for index, (car, (piece, at)) in enumerate(zip(cars, spots)):
        police = with_id(car, ids)
        for label, along, operation in (("On", at - POLICE_SEEN_BEFORE, "AddRadarObject"),
                                        ("Off", at + POLICE_GONE_AFTER, "RemoveRadarObject")):
            out.append({"name": f"Radar Police {index + 1} {label}",
                        "transform": lv.place(piece.at(max(along, 1.0)), lv.DECK + 1.5),
                        "components": [lv.box([mode.width + 2, 4, 2], trigger=True), lv.car_trigger([
                            lv.call(radar, "Radar", operation, {"object": police})])]})
    return out


# ------------------------------------------------------------------------------------- camera-facing props


def billboards(mode, prop: dict, index: int) -> list[dict]:
    piece = mode.pieces[prop["piece"] - 1]
    spots = prop["at"] if isinstance(prop["at"], list) else [prop["at"]]
    make = tree if prop["kind"] == "tree" else person
    return [make(piece.at(along, prop["side"]), index * 7 + n) for n, along in enumerate(spots)]


def flat(name: str, position, size, color) -> dict:
    return lv.painted_box(name, position, size, color, castShadows=False)


def tree(pose, variant: int) -> dict:
    # A pine's outline in tiers that narrow upward. The pivot is half-way up, so turning to a camera that looks
    # down tips the tree about its middle.
    green = TREE_GREENS[variant % len(TREE_GREENS)]
    height = 13 + variant % 3
    tiers = [flat(f"Tier {n + 1}", [0, -height / 2 + 3 + n * (height - 4) / 4, 0],
                  [6.5 - n * 1.5, (height - 4) / 3, 0.05], green) for n in range(4)]
    return {"name": "Billboard Tree", "transform": {"position": [pose.x, height / 2, pose.z]},
            "components": [{"type": "BillBoard"}], "children": [
                flat("Trunk", [0, -height / 2 + 1.75, 0], [0.9, 3.5, 0.05], [0.45, 0.3, 0.18, 1])] + tiers}


def person(pose, variant: int) -> dict:
    shirt = SHIRTS[variant % len(SHIRTS)]
    return {"name": "Billboard Person", "transform": {"position": [pose.x, lv.DECK + pose.lift + 0.9, pose.z]},
            "components": [{"type": "BillBoard"}], "children": [
                flat("Legs", [0, -0.45, 0], [0.5, 0.9, 0.04], [0.2, 0.22, 0.35, 1]),
                flat("Shirt", [0, 0.35, 0], [0.62, 0.75, 0.04], shirt),
                flat("Head", [0, 0.95, 0], [0.36, 0.4, 0.04], [0.93, 0.76, 0.6, 1])]}


def sign(mode, table: dict, index: int) -> dict:
    pose = mode.pieces[table["piece"] - 1].at(table["at"], table["side"])
    top = lv.DECK + pose.lift + 4
    return {"name": f"Sign {index + 1}", "transform": {"position": [pose.x, 0, pose.z]}, "children": [
        lv.painted_box("Post", [0, top / 2, 0], [0.4, top, 0.4], [0.55, 0.55, 0.58, 1]),
        {"name": "Board", "transform": {"position": [0, top + 1.2, 0]},
         "components": [{"type": "LookAtCamera", "fields": {"CameraObj": lv.CAMERA}}], "children": [
             lv.painted_box("Face", [0, 0, 0], [5, 2.4, 0.2], [0.98, 0.72, 0.12, 1], pattern="checker",
                            patternSize=0.6),
             lv.painted_box("Frame", [0, 0, -0.08], [5.4, 2.8, 0.1], [0.12, 0.12, 0.14, 1])]}]}


# --------------------------------------------------------------------------------------- cutscene camera


def shake_camera(table: dict, children: list, mode_name: str, ids) -> list[dict]:
    """The cutscene camera, and a timer inside the cue that shows it in the follow camera's place and another
    that hands the screen back. Its CameraShaker shakes it from its first shown frame."""
    where = f"[{mode_name}] shake_camera"
    target = first_named(children, table["target"], where)
    cue = first_named([target], table["cue"], where)
    at = [p + up for p, up in zip(target["transform"]["position"], (0, LOOK_ABOVE, 0))]
    eye = [at[i] + table.get("offset", [14, 9, -12])[i] for i in range(3)]
    look = [at[i] - eye[i] for i in range(3)]
    yaw = math.degrees(math.atan2(look[0], look[2]))
    pitch = -math.degrees(math.atan2(look[1], math.hypot(look[0], look[2])))
    seconds = table.get("seconds", 2)
    camera, back = ids.take(), ids.take()
    name = f"{mode_name.capitalize()} Cutscene Camera"
    # Tagged as the main camera; the follow camera is hidden while it is shown, so it takes the screen.
    rig = {"id": camera, "name": name, "tag": "MainCamera", "active": False,
           "transform": {"position": eye, "rotation": [pitch, yaw, 0]}, "components": [
               {"type": "Camera", "fields": {"fieldOfView": 55, "farClip": 1500}},
               {"type": "CameraShaker", "fields": {"waitTime": 0.15, "ShakeTime": seconds - 0.3, "bigRadius": 0.8,
                                                   "smallRadius": 0.25, "smallSpeed": 6}}]}
    hand_back = {"id": back, "name": f"{name} End", "active": False, "components": [
        {"type": "TimedEvent", "fields": {"waitTime": seconds, "triggerEvent": [
            lv.show(camera, False),
            lv.show(lv.CAMERA),
            lv.show(back, False)]}}]}
    cue.setdefault("children", []).append({"name": "Cutscene Cue", "components": [
        {"type": "TimedEvent", "fields": {"waitTime": 0, "triggerEvent": [
            lv.show(camera),
            lv.show(lv.CAMERA, False),
            lv.show(back)]}}]})
    return [rig, hand_back]


def first_named(children: list, name: str, where: str) -> dict:
    found = named(children, name)
    if not found:
        raise lv.SourceError(f"{where}: no object named \"{name}\"")
    return found[0]
