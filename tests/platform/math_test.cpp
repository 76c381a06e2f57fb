#include <gtest/gtest.h>

#include "platform/core/math.h"

namespace skyramp {
namespace {

TEST(Math, EulerRoundTripsThroughQuaternions) {
    const Vec3 cases[] = {{0, 0, 0},    {30, 0, 0},     {0, 45, 0},  {0, 0, 60},
                          {10, 20, 30}, {80, 200, 350}, {350, 10, 5}};
    for (const Vec3& e : cases) {
        const Quat q = quat_from_euler(e);
        const Quat back = quat_from_euler(euler_from_quat(q));
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(Math, EulerOrderIsZThenXThenY) {
    // Pitch 90 about X then yaw 90 about Y: the forward axis ends up pointing along +X... after yaw only.
    const Quat q = quat_from_euler({0, 90, 0});
    const Vec3 f = q * Vec3(0, 0, 1);
    EXPECT_NEAR(f.x, 1, 1e-5);
    const Quat pitched = quat_from_euler({90, 90, 0});
    const Vec3 up = pitched * Vec3(0, 1, 0);  // X first tips up onto +Z, then Y turns +Z onto +X
    EXPECT_NEAR(up.x, 1, 1e-5);
}

}  // namespace
}  // namespace skyramp
