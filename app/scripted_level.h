#pragma once
// A shipped level started as a player starts it (tutorial done, the level open, the start button, the
// 3-2-1) and then driven by the level's own scripted driver: what profile runs and benchmarks measure.

namespace skyramp {

class Harness;
class WaypointDriver;

/// Loads level `level` on the host, presses start, runs the countdown and switches the driver on. Null,
/// after an error line, when the level does not load or never gets to the driving.
WaypointDriver* start_scripted_level(Harness& host, int level, bool expert);

}  // namespace skyramp
