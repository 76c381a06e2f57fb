"""Track geometry: where each piece of a level starts and ends, and where a point along a piece lies.

Headings are yaw angles in degrees as the scenes use them: 0 drives along +Z, 90 along +X. A curve's
positive angle turns right (towards increasing heading). A pose's `lift` is metres above the level deck and
its `pitch` the deck's slope there in degrees, nose up positive: a piece with a `rise` climbs on an eased S
(level at both ends, steepest in the middle), as the deck meshes are built."""

import math
from dataclasses import dataclass, field


def forward(heading: float) -> tuple[float, float]:
    h = math.radians(heading)
    return math.sin(h), math.cos(h)


def right(heading: float) -> tuple[float, float]:
    h = math.radians(heading)
    return math.cos(h), -math.sin(h)


def eased(t: float) -> float:
    """Share of a piece's rise climbed at share `t` of its length."""
    return t * t * (3 - 2 * t)


@dataclass
class Pose:
    x: float
    z: float
    heading: float
    lift: float = 0.0
    pitch: float = 0.0

    def moved(self, along: float, side: float = 0.0, lift: float = 0.0) -> "Pose":
        """A pose on the level plane through this one (a short step on a slope keeps its height)."""
        fx, fz = forward(self.heading)
        rx, rz = right(self.heading)
        return Pose(self.x + fx * along + rx * side, self.z + fz * along + rz * side, self.heading,
                    self.lift + lift, self.pitch)

    def grounded(self) -> "Pose":
        """The same spot and heading on the level plane, for what stands on the ground."""
        return Pose(self.x, self.z, self.heading)


@dataclass
class Piece:
    """One deck piece; `gap` is the open air before it (a jump), `start` is filled in by `lay_out`."""

    kind: str  # "straight" or "curve"
    length: float = 0.0  # straight
    angle: float = 0.0  # curve, degrees
    radius: float = 0.0  # curve
    bank: float = 0.0  # curve, degrees
    gap: float = 0.0
    rise: float = 0.0  # metres climbed from start to end (negative drops)
    drop: float = 0.0  # metres the piece starts below the end of the one before (a jump down)
    features: dict = field(default_factory=dict)
    start: Pose | None = None

    @property
    def span(self) -> float:
        """Length of the deck along its centre line."""
        if self.kind == "straight":
            return self.length
        return math.radians(abs(self.angle)) * self.radius

    def climb(self, along: float) -> tuple[float, float]:
        """Lift above the piece's start and pitch (degrees) `along` metres into it."""
        if not self.rise:
            return 0.0, 0.0
        t = min(max(along / self.span, 0.0), 1.0)
        return self.rise * eased(t), math.degrees(math.atan(self.rise * 6 * t * (1 - t) / self.span))

    def at(self, along: float, side: float = 0.0) -> Pose:
        """The pose `along` metres into the piece (on the centre line's arc for a curve), `side` to the right."""
        lift, pitch = self.climb(along)
        if self.kind == "straight":
            pose = self.start.moved(along, side, lift)
            pose.pitch = pitch
            return pose
        turn = math.copysign(1.0, self.angle)
        sweep = math.degrees(along / self.radius) * turn
        centre = self.start.moved(0, turn * self.radius)
        heading = self.start.heading + sweep
        rx, rz = right(heading)
        reach = turn * self.radius - side
        return Pose(centre.x - rx * reach, centre.z - rz * reach, heading, self.start.lift + lift, pitch)

    @property
    def end(self) -> Pose:
        end = self.at(self.span)
        if self.kind == "curve":
            end.heading = self.start.heading + self.angle
        end.pitch = 0.0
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
    """Chains the pieces: each starts where the last ended, after its gap and its drop."""
    at = origin
    for piece in pieces:
        piece.start = at.moved(piece.gap, lift=-piece.drop)
        at = piece.end
