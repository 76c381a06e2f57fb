/*
 * Turns a moving Perlin sample point into a signed signal; two random seeds make separate signals
 * differ.
 */
#include "world/noise.h"

#include "platform/core/noise.h"

namespace skyramp {

Noise::Noise(float speed, Random& random) : seed(random.uniform(0, 1), random.uniform(0, 1)), speed(speed) {}

float Noise::next(double seconds) {
    seed += Vec2(static_cast<float>(speed * seconds));
    // Stretches 0..1 to -1..1: a noise value of 0.75 becomes 0.5.
    return 2 * perlin_noise(seed.x, seed.y) - 1;
}

}  // namespace skyramp
