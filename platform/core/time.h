#pragma once
// Frame clocks. Game time is real time times the time scale, with each frame's step capped at 1/3 s.
//
// Clocks count whole ticks, not seconds: summed doubles drift (18 frames of 1/60 s come to less than 0.3 s,
// so a 0.3 s wait ended a frame late). The tick divides the frame steps of the usual rates (24, 25, 30, 48,
// 50, 60, 72, 90, 100, 120, 144, 240 per second), the 0.02 s physics step and the 1/3 s cap, so those add up
// exactly and a wait of k frames ends on the k-th frame.

#include <algorithm>
#include <cstdint>

namespace skyramp {

using Ticks = std::int64_t;
inline constexpr Ticks ticks_per_second = 705'600'000;

/// Seconds to the nearest tick; clamped to a billion seconds either way so no clock can overflow.
constexpr Ticks to_ticks(double seconds) {
    constexpr double limit = 1e9;
    const double s =
        seconds < -limit ? -limit : (seconds < limit ? seconds : limit);  // NaN ends at the limit
    const double t = s * static_cast<double>(ticks_per_second);
    return static_cast<Ticks>(t < 0 ? t - 0.5 : t + 0.5);
}
constexpr double to_seconds(Ticks ticks) {
    return static_cast<double>(ticks) / static_cast<double>(ticks_per_second);
}

class Time {
public:
    static constexpr double fixed_step = 0.02;  ///< seconds of game time per physics step
    static constexpr double max_game_step = 1.0 / 3.0;
    static constexpr Ticks fixed_step_ticks = ticks_per_second / 50;
    static constexpr Ticks max_game_step_ticks = ticks_per_second / 3;

    /// Game-time step of this frame in seconds; inside fixed_update it is the fixed step.
    [[nodiscard]] double delta() const { return in_fixed_step_ ? fixed_step : to_seconds(game_step_); }
    /// Real-time step of this frame in seconds.
    [[nodiscard]] double real_delta() const { return to_seconds(real_step_); }
    [[nodiscard]] double game_time() const { return to_seconds(game_time_); }
    [[nodiscard]] double real_time() const { return to_seconds(real_time_); }
    /// The clocks in ticks, for exact comparisons.
    [[nodiscard]] Ticks game_ticks() const { return game_time_; }
    [[nodiscard]] Ticks real_ticks() const { return real_time_; }
    [[nodiscard]] double time_scale() const { return time_scale_; }
    /// 0 pauses game time; real-time waits and tweens go on.
    void set_time_scale(double scale) { time_scale_ = std::max(0.0, scale); }
    [[nodiscard]] std::uint64_t frame() const { return frame_; }
    [[nodiscard]] bool in_fixed_step() const { return in_fixed_step_; }

    /// Starts a frame that took `real_seconds`; returns the number of fixed steps it owes.
    int begin_frame(double real_seconds) {
        ++frame_;
        real_step_ = std::max<Ticks>(0, to_ticks(real_seconds));
        game_step_ = std::min(to_ticks(to_seconds(real_step_) * time_scale_), max_game_step_ticks);
        real_time_ += real_step_;
        game_time_ += game_step_;
        fixed_accumulator_ += game_step_;
        const Ticks steps = fixed_accumulator_ / fixed_step_ticks;
        fixed_accumulator_ -= steps * fixed_step_ticks;
        return static_cast<int>(steps);
    }
    void set_in_fixed_step(bool in) { in_fixed_step_ = in; }

private:
    Ticks game_step_ = 0;
    Ticks real_step_ = 0;
    Ticks game_time_ = 0;
    Ticks real_time_ = 0;
    double time_scale_ = 1;
    Ticks fixed_accumulator_ = 0;
    std::uint64_t frame_ = 0;
    bool in_fixed_step_ = false;
};

}  // namespace skyramp
