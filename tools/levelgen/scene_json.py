"""Stable text form of the scene files the generator writes, so a regenerated scene differs from the
committed one only where its source changed."""

import json


def dump(scene: dict) -> str:
    return json.dumps(scene, indent=1, ensure_ascii=False) + "\n"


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
