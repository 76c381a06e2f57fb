"""Track geometry: where each piece of a level starts and ends, and where a point along a piece lies.

Headings are yaw angles in degrees as the scenes use them: 0 drives along +Z, 90 along +X. A curve's
positive angle turns right (towards increasing heading)."""

import math
from dataclasses import dataclass, field


def forward(heading: float) -> tuple[float, float]:
    h = math.radians(heading)
    return math.sin(h), math.cos(h)


def right(heading: float) -> tuple[float, float]:
    h = math.radians(heading)
    return math.cos(h), -math.sin(h)


@dataclass
class Pose:
    x: float
    z: float
    heading: float

    def moved(self, along: float, side: float = 0.0) -> "Pose":
        fx, fz = forward(self.heading)
        rx, rz = right(self.heading)
        return Pose(self.x + fx * along + rx * side, self.z + fz * along + rz * side, self.heading)


@dataclass
class Piece:
    """One deck piece; `gap` is the open air before it (a jump), `start` is filled in by `lay_out`."""

    kind: str  # "straight" or "curve"
    length: float = 0.0  # straight
    angle: float = 0.0  # curve, degrees
    radius: float = 0.0  # curve
    bank: float = 0.0  # curve, degrees
    gap: float = 0.0
    features: dict = field(default_factory=dict)
    start: Pose | None = None

    @property
    def span(self) -> float:
        """Length of the deck along its centre line."""
        if self.kind == "straight":
            return self.length
        return math.radians(abs(self.angle)) * self.radius

    def at(self, along: float, side: float = 0.0) -> Pose:
        """The pose `along` metres into the piece (on the centre line's arc for a curve), `side` to the right."""
        if self.kind == "straight":
            return self.start.moved(along, side)
        turn = math.copysign(1.0, self.angle)
        sweep = math.degrees(along / self.radius) * turn
        centre = self.start.moved(0, turn * self.radius)
        heading = self.start.heading + sweep
        rx, rz = right(heading)
        reach = turn * self.radius - side
        return Pose(centre.x - rx * reach, centre.z - rz * reach, heading)

    @property
    def end(self) -> Pose:
        if self.kind == "straight":
            return self.start.moved(self.length)
        end = self.at(self.span)
        end.heading = self.start.heading + self.angle
        return end

    def route_points(self) -> list[Pose]:
        """Points a driver aims at and pillars stand under: about every 25 m of a straight, every 30 degrees
        of a curve, always the end."""
        if self.kind == "straight":
            steps = max(1, int(self.length // 25))
            return [self.at(self.length * k / steps) for k in range(1, steps + 1)]
        steps = max(1, math.ceil(abs(self.angle) / 30 - 1e-9))
        points = [self.at(self.span * k / steps) for k in range(1, steps)]
        return points + [self.end]


def lay_out(pieces: list[Piece], origin: Pose) -> None:
    """Chains the pieces: each starts where the last ended, after its gap."""
    at = origin
    for piece in pieces:
        piece.start = at.moved(piece.gap)
        at = piece.end
