"""The story and cutscene objects of a level, from its [story] table:

    [story]
    instructions = ["page", ...]  # the tutorial: the dialogue panel pages these (GameManager Story) ...
    start = ["line", ...]         # ... and its end opens the start panel, which types these (Starting_Story)
    cutscene = true               # the opening cutscene rig on the car's start, with a skip button
    captions = ["page", ...]      # typed over the cutscene
    ending = ["page", ...]        # at the finish: a fade through black, then these over the celebration

    [story.tip]                   # an in-game instruction, opened by a zone on the route
    piece = 2                     # the zone stands on this piece of each mode (1 is the first),
    at = 8                        # this far into it
    pages = ["page", ...]
    objective = "..."             # written into the task line once the pages are read

The instructions' end shows the start panel; the cutscene's last clip (or its skip) hands over to the 3-2-1 (after
instructions it plays behind the start panel and has no skip: the panel's button ends it); the ending's closing lines end before the claim panel opens."""

from __future__ import annotations

import levels as lv
from objects import show

STORY_KEYS = {"instructions", "start", "tip", "cutscene", "captions", "ending"}
TIP_KEYS = {"piece", "at", "pages", "objective"}

# Ids of the story objects; the generator's own numbering starts at 1000.
DIALOGUE, START_STORY, TIP = 700, 701, 702
RIG, CAPTIONS, SKIP, FADE, ENDING_FADE, ENDING = 720, 721, 722, 723, 724, 725
TASK_LINE = "InGame/TaskLine/Txt_Task"  # in the HUD
TIP_ZONE = [16, 6, 3]
FADE_TO_BLACK, CHARACTER_SECONDS, PAGE_HOLD = 2.0, 0.05, 1.0  # Fade_Call and AutoType timings


def check(table: dict, where: str) -> dict:
    lv._check_keys(table, STORY_KEYS, f"{where} [story]")
    if "tip" in table:
        lv._check_keys(table["tip"], TIP_KEYS, f"{where} [story.tip]")
        for key in TIP_KEYS:
            lv._require(table["tip"], key, f"{where} [story.tip]")
    if "captions" in table and not table.get("cutscene"):
        raise lv.SourceError(f"{where} [story]: captions belong to a cutscene (cutscene = true)")
    return table


def _by_id(objects: list, own: int) -> dict:
    return next(o for o in objects if o.get("id") == own)


def _fields(obj: dict, component: str) -> dict:
    return next(c for c in obj["components"] if c["type"] == component).setdefault("fields", {})


def _override(path: str, component: str, fields: dict) -> dict:
    return {"path": path, "components": [{"type": component, "fields": fields}]}


def _instance(own: int, prefab: str, name: str, overrides: list, active: bool = True) -> dict:
    obj = {"id": own, "prefab": prefab, "name": name, "overrides": overrides}
    if not active:
        obj["active"] = False
    return obj


def _tip_pose(mode: lv.Mode, tip: dict):
    """Where the tip's zone stands: `at` metres into piece number `piece` of the mode, so it moves with it."""
    if not 1 <= tip["piece"] <= len(mode.pieces) or not 0 <= tip["at"] <= mode.pieces[tip["piece"] - 1].span:
        raise lv.SourceError(f"[story.tip] piece {tip['piece']} at {tip['at']} is not on the {mode.name} route")
    return mode.pieces[tip["piece"] - 1].at(tip["at"])


def tutorial(story: dict, objects: list, hud: dict) -> list:
    """The dialogue panel with the instructions, and the start panel standing in for the screens' own."""
    game_manager = _fields(_by_id(objects, lv.GAME_MANAGER), "GameManager")
    game_manager["Story"] = list(story["instructions"])
    game_manager["Starting_Story"] = list(story.get("start", []))
    hud["overrides"] += [
        _override("", "UIController", {"Level_Start": {"id": START_STORY, "path": "Level_Start"}}),
        {"path": "Level_Start", "active": False}]
    dialogue = _instance(DIALOGUE, "story_dialogue", "Dialogue", [_override("Instructions", "Instructions", {
        "UC": lv.LEVEL_HUD, "ObjectToActivate": [START_STORY], "ObjectToDeActivate": [DIALOGUE]})])
    start = _instance(START_STORY, "story_start", "StartStory", [
        _override("Level_Start", "Start_Screen", {"UC": lv.LEVEL_HUD}),
        _override("Level_Start/Panel_Anim/Btn_Start", "Button", {
            "onClick": [lv.call(lv.LEVEL_HUD, "UIController", "Btn_LevelStart")]})], active=False)
    return [dialogue, start]


def tip(level: lv.Level, story: dict, objects: list) -> list:
    """The in-game instruction and, in each mode, the zone on the route that opens it."""
    table = story["tip"]
    for name in lv.MODES:
        mode = level.modes[name]
        zone = {"name": "Tip Zone", "transform": lv.place(_tip_pose(mode, table), lv.DECK + 1.5),
                "components": [lv.box(TIP_ZONE, trigger=True), lv.car_trigger([show(TIP)])]}
        _by_id(objects, lv.MODE_IDS[name][0])["children"].append(zone)
    fields = {"Story": list(table["pages"]), "Objective": table["objective"],
              "Current_Text": {"id": lv.LEVEL_HUD, "path": TASK_LINE}}
    return [_instance(TIP, "story_tip", "Tip", [_override("Card", "In_Game_Instructions", fields)], active=False)]


def _rig(story: dict, hidden: list, active: bool = True) -> list:
    """The rig with its captions; its last clip shows the main camera and hides `hidden`."""
    leave = {"ObjectToactivate": [lv.CAMERA], "ObjectToDeactivate": hidden}
    return [
        _instance(RIG, "cutscene_rig", "CutsceneRig", [
            _override("", "Starting_Anim", {"spawnPoint": lv.SPAWN_POINT}),
            _override("Shot 3", "CutSceneAnim", leave)], active=active),
        _instance(CAPTIONS, "story_caption", "Captions", [
            _override("Bar", "CutSceneStory", {"Story": list(story.get("captions", []))})], active=active)]


def tutorial_cutscene(story: dict, objects: list) -> list:
    """In a level with instructions the rig plays behind the start panel once they are read, in place of the
    main camera; the panel's start button ends it, so it needs no skip."""
    instructions = _by_id(objects, DIALOGUE)["overrides"][0]["components"][0]["fields"]
    instructions["ObjectToActivate"] += [RIG, CAPTIONS]
    instructions["ObjectToDeActivate"] += [lv.CAMERA]
    start = _by_id(objects, START_STORY)["overrides"][1]["components"][0]["fields"]["onClick"]
    start[:0] = [show(lv.CAMERA), show(RIG, False), show(CAPTIONS, False)]
    return _rig(story, [RIG, CAPTIONS], active=False)


def cutscene(story: dict, objects: list, hud: dict) -> list:
    """The opening rig on the car's start with its captions, skip button and skip fade. Its last clip (or
    the skip's fade) shows the main camera and hides the rig, which calls up the 3-2-1."""
    if "instructions" in story:
        return tutorial_cutscene(story, objects)
    _by_id(objects, lv.CAMERA)["active"] = False
    hud["overrides"].append({"path": "Level_Start", "active": False})
    leave = {"ObjectToactivate": [lv.CAMERA], "ObjectToDeactivate": [RIG, CAPTIONS, SKIP]}
    return _rig(story, [RIG, CAPTIONS, SKIP]) + [
        _instance(SKIP, "cutscene_skip", "Skip", [
            _override("Btn_Skip", "CutScene_Skip", {"FadeObj": {"id": FADE, "path": "Fade"}})]),
        _instance(FADE, "cutscene_fade", "CutsceneFade", [_override("Fade", "CutSceneFade", leave)])]


def ending_seconds(pages: list) -> float:
    """From the finish to the last closing page cleared: the fade to black, then each page typed (one
    character, a code point, every 0.05 s) and held for 1 s."""
    return FADE_TO_BLACK + sum(len(page) * CHARACTER_SECONDS + PAGE_HOLD for page in pages)


def ending(story: dict, objects: list) -> list:
    """At the finish the screen fades through black, the car goes and the closing lines are typed over the
    celebration. The finish still ends the level at once (the car is no longer driven or recovered), but
    the claim panel waits until the closing lines are done; their end raises the level-won flag too."""
    celebrations = [lv.MODE_IDS[name][1] for name in lv.MODES]
    for name in lv.MODES:
        zone = next(c for c in _by_id(objects, lv.MODE_IDS[name][0])["children"] if c["name"] == "Finish Zone")
        actions = _fields(zone, "CarTrigger")["TriggerEnterEvent"]
        for action in actions:
            if action["operation"] == "callLevelComplete":
                action["argument"] = {"float": ending_seconds(story["ending"])}
        actions.append(show(ENDING_FADE))
    fade = {"id": ENDING_FADE, "name": "Ending Fade", "active": False, "components": [{"type": "Fade_Call", "fields": {
        "DeactivatePlayerCar": True, "fadeEvent": [show(ENDING)] + [show(c) for c in celebrations]}}]}
    closing = [_override("", "AutoType", {"story": list(story["ending"])})]
    return [fade, _instance(ENDING, "story_ending", "Ending", closing, active=False)]


def add_story(level: lv.Level, objects: list) -> None:
    """Adds the level's story objects to its scene objects and wires them to the controllers."""
    story = level.story
    hud = _by_id(objects, lv.LEVEL_HUD)
    if "instructions" in story:
        objects += tutorial(story, objects, hud)
    if "tip" in story:
        objects += tip(level, story, objects)
    if story.get("cutscene"):
        objects += cutscene(story, objects, hud)
    if "ending" in story:
        objects += ending(story, objects)
