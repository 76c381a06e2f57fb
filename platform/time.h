#pragma once
// Frame clocks. Game time is real time times the time scale, with each frame's step capped at 1/3 s.

#include <algorithm>
#include <cstdint>

namespace skyramp {

class Time {
public:
    static constexpr double fixed_step = 0.02;  ///< seconds of game time per physics step
    static constexpr double max_game_step = 1.0 / 3.0;

    /// Game-time step of this frame in seconds; inside fixed_update it is the fixed step.
    [[nodiscard]] double delta() const { return in_fixed_step_ ? fixed_step : game_step_; }
    /// Real-time step of this frame in seconds.
    [[nodiscard]] double real_delta() const { return real_step_; }
    [[nodiscard]] double game_time() const { return game_time_; }
    [[nodiscard]] double real_time() const { return real_time_; }
    [[nodiscard]] double time_scale() const { return time_scale_; }
    /// 0 pauses game time; real-time waits and tweens go on.
    void set_time_scale(double scale) { time_scale_ = std::max(0.0, scale); }
    [[nodiscard]] std::uint64_t frame() const { return frame_; }
    [[nodiscard]] bool in_fixed_step() const { return in_fixed_step_; }

    /// Starts a frame that took `real_seconds`; returns the number of fixed steps it owes.
    int begin_frame(double real_seconds) {
        ++frame_;
        real_step_ = std::max(0.0, real_seconds);
        game_step_ = std::min(real_step_ * time_scale_, max_game_step);
        real_time_ += real_step_;
        game_time_ += game_step_;
        fixed_accumulator_ += game_step_;
        int steps = 0;
        // The small epsilon keeps 0.02-second frames from losing a step to rounding.
        while (fixed_accumulator_ + 1e-9 >= fixed_step) {
            fixed_accumulator_ -= fixed_step;
            ++steps;
        }
        return steps;
    }
    void set_in_fixed_step(bool in) { in_fixed_step_ = in; }

private:
    double game_step_ = 0;
    double real_step_ = 0;
    double game_time_ = 0;
    double real_time_ = 0;
    double time_scale_ = 1;
    double fixed_accumulator_ = 0;
    std::uint64_t frame_ = 0;
    bool in_fixed_step_ = false;
};

}  // namespace skyramp
