#pragma once
// What the game may ask of the device: memory, screen, wall clock, reachability, links, quitting.

#include <chrono>
#include <functional>
#include <string>

namespace skyramp {

using WallTime = std::chrono::system_clock::time_point;

/// The wall clock: real by default; tests and scenarios set it and move it by hand.
class WallClock {
public:
    [[nodiscard]] WallTime now() const {
        return fixed_ ? fixed_time_ : std::chrono::system_clock::now() + offset_;
    }
    /// Puts the clock at `t`. It then moves through advance() only, or, when `running`, also with the real
    /// time of the frames (follow()), so a run that sets it is repeatable either way.
    void set(WallTime t, bool running = false) {
        fixed_ = true;
        running_ = running;
        fixed_time_ = t;
    }
    /// Real time that passed in a frame; moves a clock that was set running.
    void follow(std::chrono::duration<double> real) {
        if (fixed_ && running_) advance(real);
    }
    void advance(std::chrono::duration<double> d) {
        // Rounded, so sixty frames of 1/60 s come to a second rather than a nanosecond short of one.
        const auto step = std::chrono::round<std::chrono::system_clock::duration>(d);
        if (fixed_)
            fixed_time_ += step;
        else
            offset_ += step;
    }

private:
    bool fixed_ = false;
    bool running_ = false;
    WallTime fixed_time_{};
    std::chrono::system_clock::duration offset_{};
};

enum class Reachability { not_reachable, via_carrier, via_local_area };

struct Device {
    int memory_mb = 4096;     ///< system memory, for the quality rule
    int screen_width = 1600;  ///< pixels of the window or phone screen
    int screen_height = 900;
    int render_width = 1600;  ///< the resolution the game renders at; the picture is scaled to the screen
    int render_height = 900;
    bool fullscreen = false;
    bool desktop_input = false;  ///< keyboard and gamepad drive the car directly (the windowed desktop game)
    WallClock clock;
    Reachability reachability = Reachability::via_local_area;
    /// Opens a web address outside the game; the platform sets it. Callers check the scheme first.
    std::function<void(const std::string&)> open_url;
    bool quit_requested = false;

    void set_resolution(int width, int height, bool full) {
        render_width = width;
        render_height = height;
        fullscreen = full;
    }
};

}  // namespace skyramp
