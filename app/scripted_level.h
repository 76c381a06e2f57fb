#pragma once
// A shipped level started as a player starts it (tutorial done, the level open, the start button, the
// 3-2-1) and then driven by the level's own scripted driver: what profile runs and benchmarks measure.

namespace skyramp {

class Harness;
class WaypointDriver;

/// Marks the tutorial done and level `level` of a mode open, as a player who got there has them, and loads
/// it; false after an error line.
bool open_level(Harness& host, int level, bool expert);

/// Clicks the start button on offer, or pages the instructions on the way to it; true once start was pressed.
bool press_offered_start(Harness& host);

/// Presses start the first frame one is on offer, frame by frame; false when none comes within a minute. The
/// drive tests and `skyramp-drive` start a level so, which keeps their drives the same to the frame.
bool press_start_by_frames(Harness& host);

/// Loads level `level` on the host, presses start, runs the countdown and switches the driver on. Null,
/// after an error line, when the level does not load or never gets to the driving.
WaypointDriver* start_scripted_level(Harness& host, int level, bool expert);

/// On a loaded level: gets past the instructions or the cutscene, presses start and runs the 3-2-1;
/// false after an error line when the level never gets to the driving.
bool press_level_start(Harness& host, int level);

/// The loaded level's scripted driver of a mode, switched on; null after an error line.
WaypointDriver* switch_on_driver(Harness& host, int level, bool expert);

}  // namespace skyramp
