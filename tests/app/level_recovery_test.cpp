// Getting the car out of the spots it cannot drive out of, on the shipped levels: lying on its roof or side,
// wedged with the throttle held, and below every surface of the level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "level/car_recovery.h"
#include "platform/physics/collider.h"
#include "tests/app/shipped_level.h"

namespace skyramp::testing {
namespace {

class CarRecoveryTest : public ShippedLevelTest {
protected:
    /// Drives with the scripted driver until the car has taken its first respawn point, then lets go.
    void drive_past_a_respawn_point(bool expert) {
        ASSERT_NE(memory(), nullptr) << "the shipped car has no respawn memory";
        WaypointDriver& driver = drive(expert);
        const Vec3 start = memory()->CarPosition;
        for (int i = 0; i < 600 && glm::distance(memory()->CarPosition, start) < 0.5f; ++i)
            h.advance_game(0.1);
        ASSERT_GT(glm::distance(memory()->CarPosition, start), 0.5f) << "the drive took no respawn point";
        driver.set_enabled(false);
    }

    void expect_on_respawn_point(const Vec3& point, float yaw) {
        EXPECT_LT(glm::distance(car_position(), point), 0.6f) << "the car is not on its respawn point";
        EXPECT_GT(car()->transform().up().y, 0.99f) << "the car is not upright";
        EXPECT_LT(std::abs(std::remainder(car()->transform().euler().y - yaw, 360.0f)), 2.0f)
            << "the car faces elsewhere";
        // The point may lie a little above the deck: the car drops onto it, but does not roll on.
        const Vec3 v = body().velocity();
        EXPECT_LT(glm::length(Vec2(v.x, v.z)), 0.5f) << "the car is not at rest";
        EXPECT_LT(glm::length(body().angular_velocity()), 0.1f) << "the car still spins";
    }

    [[nodiscard]] double game_time() { return h.engine().time().game_time(); }
    [[nodiscard]] size_t recoveries() {
        return static_cast<size_t>(
            std::count_if(h.log().lines.begin(), h.log().lines.end(),
                          [](const LogLine& l) { return l.text.starts_with("Car recovered"); }));
    }
    /// Runs physics steps until the car is recovered or `seconds` of game time have passed.
    void step_until_recovered(double seconds) {
        for (int i = 0; i < seconds / Time::fixed_step && recoveries() == 0; ++i)
            h.advance_game(Time::fixed_step);
    }
};

// [Lying over] Offered the respawn button at once, put back on its last point after 3 s, once.
struct Tip {
    int level;
    bool expert;
    float roll;  ///< degrees
    const char* pose;
};

class CarTipTest : public CarRecoveryTest, public ::testing::WithParamInterface<Tip> {};

TEST_P(CarTipTest, OfferedTheRespawnButtonAndPutBackOnItsLastPointAfterThreeSeconds) {
    const Tip t = GetParam();
    ASSERT_NO_FATAL_FAILURE(start_level(t.level, t.expert));
    ASSERT_NO_FATAL_FAILURE(drive_past_a_respawn_point(t.expert));
    const Vec3 point = memory()->CarPosition;
    const float yaw = memory()->CarRotation.y;
    h.find(respawn_button)->set_active(false);  // as a trigger zone of the track hides it

    // Rolled about its own length and set down gently, so it comes to rest on its side or roof on the deck
    // under it, banked or not, instead of bouncing back onto its wheels.
    body().teleport(car_position() + car()->transform().up() * 0.5f,
                    car()->transform().rotation() * quat_from_euler({0, 0, t.roll}));
    body().set_velocity({0, 0, 0});
    body().set_angular_velocity({0, 0, 0});
    const double tipped_at = game_time();
    h.advance_game(0.1);
    EXPECT_TRUE(h.shown(respawn_button)) << "no respawn button for a car " << t.pose;
    h.advance_game(2.6);
    ASSERT_LT(car()->transform().up().y, CarRecovery::tipped_up_y) << "the car did not stay " << t.pose;
    EXPECT_EQ(recoveries(), 0u) << "put back before 3 s";

    step_until_recovered(1);
    EXPECT_EQ(h.log().count("Car recovered: upside down"), 1u);
    EXPECT_NEAR(game_time() - tipped_at, CarRecovery::recover_seconds, 0.05);
    expect_on_respawn_point(point, yaw);
    h.advance_game(2);
    EXPECT_EQ(recoveries(), 1u) << "an upright car was put back again";
}

INSTANTIATE_TEST_SUITE_P(Poses, CarTipTest,
                         ::testing::Values(Tip{2, false, 180, "on its roof"},
                                           Tip{5, true, 180, "on its roof"}, Tip{2, false, 90, "on its side"},
                                           Tip{5, true, -90, "on its side"},
                                           Tip{8, false, 90, "on its side"}),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level) +
                                    (info.param.expert ? "Expert" : "Easy") +
                                    (info.param.roll == 180 ? "Roof" : "Side");
                         });

// [Wedged] A car at rest without the throttle is left alone; held against a wall with the throttle down it
// is put back 3 s after it last moved.
TEST_F(CarRecoveryTest, WedgedWithTheThrottleHeldIsPutBackThreeSecondsAfterItLastMoved) {
    ASSERT_NO_FATAL_FAILURE(start_level(2));
    ASSERT_NE(memory(), nullptr) << "the shipped car has no respawn memory";
    const Vec3 start = memory()->CarPosition;
    const float yaw = memory()->CarRotation.y;
    h.advance_game(4);
    EXPECT_EQ(recoveries(), 0u) << "a car waiting at the start is no wedge";

    GameObject& wall = h.engine().scenes().active().create("Wall");
    wall.transform().set_position(start + car()->transform().forward() * 8.0f + Vec3(0, 1, 0));
    wall.transform().set_rotation(car()->transform().rotation());
    wall.add_component<BoxCollider>().size = {14, 3, 1};
    h.pointer(1, PointerPhase::press, screen_middle("LevelHUD/InGame/RaceBtn"));

    double last_moving = -1;
    bool moved = false;
    for (int i = 0; i < 600 && recoveries() == 0; ++i) {
        h.advance_game(Time::fixed_step);
        if (glm::length(body().velocity()) >= CarRecovery::stuck_speed) last_moving = game_time();
        moved = moved || glm::distance(car_position(), start) > 2;
    }
    ASSERT_TRUE(moved) << "the throttle did not move the car";
    EXPECT_EQ(h.log().count("Car recovered: stuck"), 1u);
    // Checked once a frame: the last frame seen moving and the recovery each lie within a frame.
    EXPECT_NEAR(game_time() - last_moving, CarRecovery::recover_seconds, 0.05);
    expect_on_respawn_point(start, yaw);
    h.pointer(1, PointerPhase::release, screen_middle("LevelHUD/InGame/RaceBtn"));
}

// [Falling] A car below every surface fails the level within 2 s instead of falling for ever.
struct Fall {
    const char* name;
    const char* what;
    float x_shift;  ///< metres along x from the start
    float y;        ///< height put at
};

class CarFallTest : public CarRecoveryTest, public ::testing::WithParamInterface<Fall> {};

TEST_P(CarFallTest, FailsTheLevelWithinTwoSeconds) {
    const Fall f = GetParam();
    ASSERT_NO_FATAL_FAILURE(start_level(3));
    const Vec3 start = car_position();
    body().teleport({start.x + f.x_shift, f.y, start.z}, car()->transform().rotation());
    for (int i = 0; i < 20 && !GameManager::Level_Failed; ++i) h.advance_game(0.1);
    ASSERT_TRUE(GameManager::Level_Failed) << "a car that " << f.what << " falls on for ever";
    EXPECT_EQ(h.text("LevelHUD/Level_Fail/Panel/Txt_Level_Failed"), CarRecovery::fall_text);
    h.advance_game(3);
    EXPECT_TRUE(h.shown("LevelHUD/Level_Fail")) << "no failure screen";
    EXPECT_EQ(h.log().count("Car fell below the level floor"), 1u);
}

// The fail zone under the tracks reaches 1500 m out and 4 m up; past it nothing catches a car.
INSTANTIATE_TEST_SUITE_P(Ways, CarFallTest,
                         ::testing::Values(Fall{"ThroughTheGround", "fell through the ground", 0, -30},
                                           Fall{"OffTheEdge", "went off the world's edge", 3200, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// [Falling] With the failure guard already up (a police catch that has not ended the level yet) the fall
// cannot fail the level; the car is put back instead.
TEST_F(CarRecoveryTest, AFallTheLevelCannotFailForIsRecovered) {
    ASSERT_NO_FATAL_FAILURE(start_level(3));
    ASSERT_NE(memory(), nullptr) << "the shipped car has no respawn memory";
    const Vec3 start = memory()->CarPosition;
    const float yaw = memory()->CarRotation.y;
    GameManager::Level_Failed = true;
    body().teleport(car_position() + Vec3(0, -30, 0), car()->transform().rotation());
    h.advance_game(0.1);
    EXPECT_EQ(h.log().count("Car recovered: fell below the level"), 1u);
    EXPECT_FALSE(GameManager::GameOver);
    expect_on_respawn_point(start, yaw);
}

}  // namespace
}  // namespace skyramp::testing
