"""Stable text form of the scene files the generator writes, so a regenerated scene differs from the
committed one only where its source changed. Each object and list of objects takes lines of its own; a
value holding nothing nested deeper than a list of numbers or texts (a position, a colour, a component's
plain fields) stays on one line, which keeps the files short to read and quick for the game to parse."""

import json

INDENT = " "


def _plain(value) -> bool:
    """A number, text, truth value or a list of those."""
    if isinstance(value, list):
        return all(not isinstance(v, (list, dict)) for v in value)
    return not isinstance(value, dict)


def _inline(value) -> bool:
    return _plain(value) or (isinstance(value, dict) and all(_plain(v) for v in value.values()))


def _text(value, depth: int) -> str:
    if _inline(value) or not value:
        return json.dumps(value, ensure_ascii=False)
    pad = INDENT * (depth + 1)
    if isinstance(value, dict):
        rows = [f"{pad}{json.dumps(key, ensure_ascii=False)}: {_text(v, depth + 1)}" for key, v in value.items()]
        return "{\n" + ",\n".join(rows) + "\n" + INDENT * depth + "}"
    return "[\n" + ",\n".join(pad + _text(v, depth + 1) for v in value) + "\n" + INDENT * depth + "]"


def dump(scene: dict) -> str:
    return _text(scene, 0) + "\n"


def round_floats(value, digits: int = 4):
    """Rounds every float in a nested structure, so text output does not carry float noise."""
    if isinstance(value, float):
        rounded = round(value, digits)
        return 0.0 if rounded == 0 else rounded
    if isinstance(value, list):
        return [round_floats(v, digits) for v in value]
    if isinstance(value, dict):
        return {k: round_floats(v, digits) for k, v in value.items()}
    return value
