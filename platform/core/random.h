#pragma once
// The game's one source of random draws, owned by the engine (`engine().random()`). It starts from the
// device's entropy; scenario scripts and `--seed` set a seed so a run can be repeated draw for draw.

#include <cstddef>
#include <cstdint>
#include <random>

namespace skyramp {

class Random {
public:
    Random() : generator_(std::random_device{}()) {}

    void seed(std::uint64_t seed) { generator_.seed(seed); }
    /// A whole number in 0..count-1; 0 when count is 0.
    [[nodiscard]] std::size_t index(std::size_t count) {
        if (count == 0) return 0;
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(generator_);
    }

    /// A real number in lo..hi.
    [[nodiscard]] float uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(generator_);
    }

private:
    std::mt19937_64 generator_;
};

}  // namespace skyramp
