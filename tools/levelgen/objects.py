"""The small pieces every generated object is made of: poses, meshes, colliders and bound calls."""

import math

from track import Pose


def rgba(color) -> list:
    return list(color) + [1] if len(color) == 3 else list(color)


def place(pose: Pose, height: float, turn: float = 0.0) -> dict:
    """A transform `height` above the ground where the deck is level, raised by the pose's lift and tilted
    to its slope; for things on the ground below a climb, place `pose.grounded()`."""
    tilt = [0, pose.heading + turn, 0]
    if pose.pitch:
        tilt[0] = -pose.pitch * math.cos(math.radians(turn)) + 0.0
        tilt[2] = -pose.pitch * math.sin(math.radians(turn)) + 0.0
    return {"position": [pose.x, height + pose.lift, pose.z], "rotation": tilt}


def renderer(**fields) -> dict:
    return {"type": "MeshRenderer", "fields": fields}


def box(size, center=None, trigger=False) -> dict:
    fields = {"isTrigger": True} if trigger else {}
    fields["size"] = list(size)
    if center:
        fields["center"] = list(center)
    return {"type": "BoxCollider", "fields": fields}


def call(target, component: str, operation: str, argument: dict | None = None) -> dict:
    action = {"target": target, "component": component, "operation": operation}
    if argument is not None:
        action["argument"] = argument
    return action


def show(target, shown: bool = True) -> dict:
    return call(target, "GameObject", "SetActive", {"bool": shown})
