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
    // The generator is the same everywhere; the standard's distributions are not (each standard library
    // has its own), so the draws are made here, for a seed to give the same run on the desktop and in the
    // browser.

    /// A whole number in 0..count-1; 0 when count is 0.
    [[nodiscard]] std::size_t index(std::size_t count) {
        if (count == 0) return 0;
        const std::uint64_t n = count;
        // 2^64 mod n: the draws below it would favour the small numbers.
        const std::uint64_t uneven = (0 - n) % n;
        std::uint64_t draw = generator_();
        while (draw < uneven) draw = generator_();
        return static_cast<std::size_t>(draw % n);
    }

    /// A real number in lo..hi (short of hi).
    [[nodiscard]] float uniform(float lo, float hi) {
        // A float holds 24 bits of a fraction of 1.
        const float unit = static_cast<float>(generator_() >> 40) * 0x1p-24f;
        return lo + (hi - lo) * unit;
    }

private:
    std::mt19937_64 generator_;
};

}  // namespace skyramp
