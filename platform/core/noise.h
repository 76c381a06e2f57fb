#pragma once
// Smooth 2D gradient (Perlin) noise for shakes and sways.

namespace skyramp {

/// Perlin noise at (x, y), from 0 to 1: 0.5 at every whole-number point, continuous and smooth between them,
/// repeating every 256 units on each axis.
[[nodiscard]] float perlin_noise(float x, float y);

}  // namespace skyramp
