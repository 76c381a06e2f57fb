/*
 * Gives repeatable 2D gradient noise from a permutation table built once, on first use, from a
 * constant seed. perlin_noise hashes the four corners of the cell around a point through that
 * table. It dots each corner's gradient with the offset to the point and blends the results by the
 * fade curve.
 */
#include "platform/core/noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace skyramp {

namespace {

// A fixed shuffle of 0..255, doubled so lookups of a cell's corners never wrap.
std::array<std::uint8_t, 512> make_permutation() {
    std::array<std::uint8_t, 256> p{};
    std::iota(p.begin(), p.end(), 0);
    std::uint32_t state = 0x2545F491u;
    for (int i = 255; i > 0; --i) {
        state = state * 1664525u + 1013904223u;
        // The shift drops the low 8 bits, which repeat soonest in a generator that wraps at a
        // power of two.
        std::swap(p[i], p[(state >> 8) % static_cast<std::uint32_t>(i + 1)]);
    }
    std::array<std::uint8_t, 512> doubled{};
    for (int i = 0; i < 512; ++i) doubled[i] = p[i & 255];
    return doubled;
}

const std::array<std::uint8_t, 512>& permutation() {
    static const std::array<std::uint8_t, 512> table = make_permutation();
    return table;
}

// Slope and curvature are 0 at t = 0 and t = 1, so neighbouring cells join without a crease.
float fade(float t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}

// One of eight gradients, dotted with the offset from its corner.
float gradient(std::uint8_t hash, float x, float y) {
    switch (hash & 7) {
        case 0:
            return x + y;
        case 1:
            return -x + y;
        case 2:
            return x - y;
        case 3:
            return -x - y;
        case 4:
            return x;
        case 5:
            return -x;
        case 6:
            return y;
        default:
            return -y;
    }
}

}  // namespace

float perlin_noise(float x, float y) {
    const auto& p = permutation();
    const float fx = std::floor(x), fy = std::floor(y);
    // The mask also wraps negatives: x = -0.25 has floor -1, giving cell 255 with dx 0.75.
    const int xi = static_cast<int>(fx) & 255, yi = static_cast<int>(fy) & 255;
    const float dx = x - fx, dy = y - fy;
    const float u = fade(dx), v = fade(dy);
    // The largest index is 255 + 255 + 1 = 511, the table's last entry.
    const std::uint8_t aa = p[p[xi] + yi], ab = p[p[xi] + yi + 1];
    const std::uint8_t ba = p[p[xi + 1] + yi], bb = p[p[xi + 1] + yi + 1];
    const float bottom = std::lerp(gradient(aa, dx, dy), gradient(ba, dx - 1, dy), u);
    const float top = std::lerp(gradient(ab, dx, dy - 1), gradient(bb, dx - 1, dy - 1), u);
    // The raw value stays within about -1..1; the clamp keeps its extremes inside 0..1.
    return std::clamp(0.5f + 0.5f * std::lerp(bottom, top, v), 0.0f, 1.0f);
}

}  // namespace skyramp
