#pragma once
// Frame timings of a profile run, summarised for its JSON line.

#include <nlohmann/json.hpp>

#include <vector>

namespace skyramp {

class FrameStats {
public:
    void add(double logic_seconds, double render_seconds);
    /// {"frames": N, "logic_ms": {"mean", "median", "p99"}, "render_ms": {...}, "frame_ms": {...}}, the
    /// whole frame summarised on its own: the median of sums is not the sum of the medians.
    [[nodiscard]] nlohmann::json json() const;

private:
    std::vector<double> logic_, render_, frame_;
};

}  // namespace skyramp
