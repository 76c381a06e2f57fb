#pragma once
// Frame timings of a profile run, summarised as one JSON line.

#include <string>
#include <vector>

namespace skyramp {

class FrameStats {
public:
    void add(double logic_seconds, double render_seconds);
    /// {"frames": N, "logic_ms": {"mean", "median", "p99"}, "render_ms": {...}}
    [[nodiscard]] std::string json_line() const;

private:
    std::vector<double> logic_, render_;
};

}  // namespace skyramp
