/*
 * Feeds StuntDetector hand-made poses instead of running a physics world, and checks when it
 * reports a jump and how many turns it counts. One detector and one pose are shared by the helpers
 * of a flight, each of which makes one update call per 0.02 s step with its own wheel count. The
 * pose carries over between calls, so a test runs them in flight order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "platform/physics/vehicle.h"

namespace skyramp::physics {
namespace {

constexpr float step = 0.02f;
constexpr float turn = 2.0f * std::numbers::pi_v<float>;

/// Feeds the detector a flight of `seconds` turning at a steady rate about a car axis, ground on both ends.
class Flight : public ::testing::Test {
protected:
    void ground(int steps = 5) {
        for (int i = 0; i < steps; ++i) detector.update(4, pose, step);
    }
    void fly(float seconds, glm::vec3 axis, float radians, glm::vec3 velocity = {0, 0, 10}) {
        // Rounding matters because 0.2f / 0.02f need not come out at exactly 10, and truncating
        // could lose a step.
        const int steps = static_cast<int>(std::lround(seconds / step));
        const glm::quat each = glm::angleAxis(radians / static_cast<float>(steps), axis);
        for (int i = 0; i < steps; ++i) {
            // Multiplying on the right turns the pose about the car's own axis, not a world axis.
            pose.rotation = pose.rotation * each;
            pose.position += velocity * step;
            detector.update(0, pose, step);
            started += detector.state().jump_started;
        }
    }
    void land() {
        // Two wheels are enough for a touchdown. The flag is copied at once because a later update
        // clears it.
        detector.update(2, pose, step);
        landed = detector.state().jump_landed;
    }
    StuntDetector detector;
    Pose pose;
    int started = 0;
    bool landed = false;
};

struct Turns {
    const char* name;
    glm::vec3 axis;
    float radians;
    int flips, rolls, spins;
};

class Stunts : public Flight, public ::testing::WithParamInterface<Turns> {};

TEST_P(Stunts, CountsWholeTurnsAboutEachAxis) {
    ground();
    fly(1.5f, GetParam().axis, GetParam().radians);
    land();

    ASSERT_TRUE(landed);
    const JumpReport& jump = detector.state().last_jump;
    EXPECT_EQ(jump.flips, GetParam().flips);
    EXPECT_EQ(jump.rolls, GetParam().rolls);
    EXPECT_EQ(jump.spins, GetParam().spins);
}

// The rows bracket the rounding: a turn less 0.3 rad, about 343 degrees, counts as one, while 270
// degrees counts as none.
INSTANTIATE_TEST_SUITE_P(Axes, Stunts,
                         ::testing::Values(Turns{"backflip", {1, 0, 0}, -turn, 1, 0, 0},
                                           Turns{"double_frontflip", {1, 0, 0}, 2 * turn, 2, 0, 0},
                                           Turns{"barrel_roll", {0, 0, 1}, turn, 0, 1, 0},
                                           Turns{"spin_and_a_half", {0, 1, 0}, 1.5f * turn, 0, 0, 1},
                                           Turns{"just_short_counts", {1, 0, 0}, turn - 0.3f, 1, 0, 0},
                                           Turns{"three_quarters_do_not", {1, 0, 0}, 0.75f * turn, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Flight, JumpStartsOnceAirborneLongEnoughAndLandsOnTouchdown) {
    ground();
    fly(0.2f, {1, 0, 0}, 0.0f);
    EXPECT_TRUE(detector.state().airborne);
    EXPECT_EQ(started, 0);
    fly(1.0f, {1, 0, 0}, 0.0f);
    EXPECT_EQ(started, 1);
    // 10 and 50 steps make 60 * 0.02 = 1.2 s, which at 10 m/s is the 12 m expected below.
    EXPECT_NEAR(detector.state().air_time, 1.2f, 1e-4f);

    land();
    ASSERT_TRUE(landed);
    EXPECT_FALSE(detector.state().airborne);
    EXPECT_EQ(detector.state().air_time, 0.0f);
    EXPECT_NEAR(detector.state().last_jump.air_time, 1.2f, 1e-4f);
    EXPECT_NEAR(detector.state().last_jump.distance, 12.0f, 1e-3f);
    ground(1);
    EXPECT_FALSE(detector.state().jump_landed);  // reported on the landing step only
}

TEST_F(Flight, HopsShorterThanAJumpAndSwitchedOffDetectionRaiseNoEvents) {
    ground();
    fly(0.2f, {1, 0, 0}, 0.0f);
    land();
    EXPECT_FALSE(landed);

    detector.jump_detection = false;
    fly(2.0f, {1, 0, 0}, turn);
    land();
    // The counter spans both flights, so it also shows that the 0.2 s hop started no jump.
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(landed);
    EXPECT_FALSE(detector.state().airborne);
}

}  // namespace
}  // namespace skyramp::physics
