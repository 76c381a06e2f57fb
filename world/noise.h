#pragma once
// A smooth random signal: a sample point of 2D Perlin noise that moves along the diagonal with game time.

#include "platform/core/math.h"
#include "platform/core/random.h"

namespace skyramp {

class Noise {
public:
    /// Seeds the sample point with two draws from 0 to 1.
    Noise(float speed, Random& random);

    /// Moves the sample point by `speed` x `seconds` on both axes; returns the noise there, about -1..1.
    [[nodiscard]] float next(double seconds);

    Vec2 seed;
    float speed;
};

}  // namespace skyramp
