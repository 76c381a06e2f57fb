#pragma once
// `--level N --from-package`: the level reached as a player reaches it, through the content screen's download
// of the gameplay package, then started (the start button, the 3-2-1). With `--drive` the level's scripted
// driver takes the wheel and the run ends with the level's end screens, on one line the desktop and the
// browser builds print alike, to the bit, where the car stopped included:
//   {"car":0,"drive":1,"failed":false,"finished":true,"mode":"easy","position":[x,y,z],"seconds":48.5,...}
// It goes one frame at a time: the browser's loop cannot wait inside a frame for the package to arrive.

#include <chrono>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "app/frame_stats.h"
#include "app/launch_options.h"

namespace skyramp {

class Engine;
class Harness;
class WaypointDriver;

class PackageLevelRun {
public:
    explicit PackageLevelRun(const LaunchOptions& o);

    /// The next step of the start or of the drive, after each frame of the host.
    void after_frame(Harness& host);
    /// A frame's timings, counted while the scripted driver drives.
    void add(double logic_seconds, double render_seconds);
    /// The scripted drive has ended and the level's end has been shown (never, for a player's start).
    [[nodiscard]] bool over(Engine& engine) const;
    /// The exit status: 0 unless a drive failed or never started.
    [[nodiscard]] int status() const { return status_; }

private:
    enum class Phase { content, level, countdown, playing, ended };

    void leave_content(Harness& host);
    void take_the_wheel(Harness& host);
    void end(Harness& host, const std::string& why);
    [[nodiscard]] nlohmann::json completion_line(Engine& engine) const;

    int level_;
    bool expert_, drive_;
    int car_;
    std::uint64_t seed_;
    Phase phase_ = Phase::content;
    std::chrono::steady_clock::time_point content_began_;
    double phase_began_ = 0;  ///< game time
    bool load_asked_ = false;
    WaypointDriver* driver_ = nullptr;
    double ended_at_ = 0;
    bool end_shown_ = false;  ///< the level's end screens are up
    int status_ = 0;
    FrameStats stats_;
};

}  // namespace skyramp
