/*
 * Keeps each frame's logic seconds, render seconds and their sum in three parallel vectors, and
 * sorts and reduces them to milliseconds only when the JSON is asked for.
 */
#include "app/frame_stats.h"

#include <algorithm>
#include <numeric>

namespace skyramp {

void FrameStats::add(double logic_seconds, double render_seconds) {
    logic_.push_back(logic_seconds);
    render_.push_back(render_seconds);
    frame_.push_back(logic_seconds + render_seconds);
}

namespace {
// Taken by value so that the sort leaves the stored vectors in frame order.
nlohmann::json summary(std::vector<double> v) {
    if (v.empty()) return {{"mean", 0}, {"median", 0}, {"p99", 0}};
    std::sort(v.begin(), v.end());
    const double mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
    // Picks an existing sample, without interpolation: of 10 frames the median is v[5], the sixth
    // smallest, and p99 is v[9], the largest.
    auto at = [&](double q) {
        return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
    };
    return {{"mean", mean * 1e3}, {"median", at(0.5) * 1e3}, {"p99", at(0.99) * 1e3}};
}
}  // namespace

nlohmann::json FrameStats::json() const {
    return {{"frames", logic_.size()},
            {"logic_ms", summary(logic_)},
            {"render_ms", summary(render_)},
            {"frame_ms", summary(frame_)}};
}

}  // namespace skyramp
