"""The small pieces every generated object is made of: poses, meshes, colliders and bound calls."""

from track import Pose


def rgba(color) -> list:
    return list(color) + [1] if len(color) == 3 else list(color)


def place(pose: Pose, height: float, turn: float = 0.0) -> dict:
    return {"position": [pose.x, height, pose.z], "rotation": [0, pose.heading + turn, 0]}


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
