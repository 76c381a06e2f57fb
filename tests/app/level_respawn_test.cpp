// Respawn and revive on every shipped level and mode: the car that left the track is put back on the last
// respawn point it took, upright and at rest, and the scripted driver finishes the level from there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/ui_elements.h"
#include "tests/app/shipped_level.h"

namespace skyramp::testing {
namespace {

// Each level and mode runs two scenarios, one ending in a respawn click and one in a failed level
// and a revive. Both start the level, drive until the respawn memory has moved, and copy its
// position and yaw before throwing the car sideways. The button press is followed by a comparison
// of the car's pose with that copy, and the driver then runs on to the end. GameManager's static
// flags Level_Failed and levelFinished stop the loops and decide the result.
struct Variant {
    int level;
    bool expert;
};

constexpr double step = 0.1;         // game seconds between checks
constexpr double longest_run = 150;  // more than any countdown

class LevelRespawnTest : public ShippedLevelTest, public ::testing::WithParamInterface<Variant> {
protected:
    void start() {
        ASSERT_NO_FATAL_FAILURE(start_level(GetParam().level, GetParam().expert));
        // The pointer is kept so that a failed run can say which waypoint the driver had reached.
        driver_ = &drive(GetParam().expert);
    }

    /// Drives until the car has taken `count` respawn points (each one moves the respawn memory).
    void drive_past_respawn_points(int count) {
        ASSERT_NE(memory(), nullptr) << "the shipped car has no respawn memory";
        // Starting from the position already in memory keeps the first point from being counted
        // before the car reaches a new one.
        Vec3 last = memory()->CarPosition;
        int taken = 0;
        // At 150 / 0.1 this gives about 1500 checks, and a failed level ends the wait early.
        for (int i = 0; i < longest_run / step && taken < count && !GameManager::Level_Failed; ++i) {
            h.advance_game(step);
            // Only a jump of more than 0.5 counts as a new point, so rewriting the same position
            // adds nothing.
            if (glm::distance(memory()->CarPosition, last) > 0.5f) {
                last = memory()->CarPosition;
                ++taken;
            }
        }
        ASSERT_EQ(taken, count) << "the scripted drive did not take " << count << " respawn points";
        ASSERT_FALSE(GameManager::Level_Failed) << failure_text();
    }

    /// Throws the car off the side of the deck, as a missed corner does.
    void throw_off_the_track() {
        const Vec3 side = car()->transform().right();
        // The car lands 25 units to its right and 2 lower with its rotation kept, then moves
        // further outward at 8.
        body().teleport(car_position() + side * 25.0f + Vec3(0, -2, 0), car()->transform().rotation());
        body().set_velocity(side * 8.0f);
    }

    void expect_on_respawn_point(const Vec3& point, float yaw) {
        const Transform& pose = car()->transform();
        EXPECT_LT(glm::distance(pose.position(), point), 0.6f) << "the car is not on its respawn point";
        EXPECT_GT(pose.up().y, 0.99f) << "the car is not upright";
        // The remainder wraps the difference into -180 to 180: yaws of 359.5 and 0.5 differ by
        // 359, which becomes -1 and passes.
        EXPECT_LT(std::abs(std::remainder(pose.euler().y - yaw, 360.0f)), 2.0f) << "the car faces elsewhere";
        EXPECT_LT(glm::length(body().velocity()), 0.5f) << "the car is not at rest";
        EXPECT_LT(glm::length(body().angular_velocity()), 0.1f) << "the car still spins";
    }

    void expect_finish_from_here() {
        run_to_the_end(longest_run, step);
        EXPECT_TRUE(GameManager::levelFinished)
            << "stopped at waypoint " << driver_->next() << " of " << driver_->waypoints.size();
        EXPECT_FALSE(GameManager::Level_Failed) << failure_text();
    }

    WaypointDriver* driver_ = nullptr;
};

TEST_P(LevelRespawnTest, RespawnPutsTheCarBackOnTheSecondPointAndItFinishesFromThere) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(drive_past_respawn_points(2));
    const Vec3 point = memory()->CarPosition;
    const float yaw = memory()->CarRotation.y;

    throw_off_the_track();
    h.advance_game(0.3);
    ASSERT_TRUE(h.click("LevelHUD/InGame/ReSpawn"));
    h.frame();
    expect_on_respawn_point(point, yaw);

    expect_finish_from_here();
}

TEST_P(LevelRespawnTest, AFallFailsTheLevelAndTheReviveDrivesOnFromTheRespawnPoint) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(drive_past_respawn_points(1));
    const Vec3 point = memory()->CarPosition;
    const float yaw = memory()->CarRotation.y;

    throw_off_the_track();
    for (int i = 0; i < 50 && !GameManager::Level_Failed; ++i) h.advance_game(step);
    ASSERT_TRUE(GameManager::Level_Failed) << "a car thrown off the deck must fail the level within 5 s";
    // This wait advances real time rather than game time, for up to 100 steps of 0.1 s, until the
    // revive button can be clicked.
    for (int i = 0; i < 100 && !h.clickable("LevelHUD/Level_Fail/Panel/Btn_Revive"); ++i)
        h.advance_real(step);
    h.advance_game(1);
    const Image* fade = h.find("LevelHUD/FadeImage")->get_component<Image>();
    EXPECT_LT(fade->color.a, 0.7f) << "the failure panel hides the crash behind black";
    ASSERT_TRUE(h.click("LevelHUD/Level_Fail/Panel/Btn_Revive")) << "the first revive is free";
    h.frame();
    EXPECT_FALSE(GameManager::Level_Failed);
    expect_on_respawn_point(point, yaw);

    expect_finish_from_here();
}

std::vector<Variant> every_level_and_mode() {
    std::vector<Variant> variants;
    for (int n = 1; n <= 10; ++n)
        for (bool expert : {false, true}) variants.push_back({n, expert});
    return variants;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelRespawnTest, ::testing::ValuesIn(every_level_and_mode()),
                         [](const auto& info) {
                             // Names such as Level3Expert stay unique and alphanumeric, as
                             // GoogleTest requires of parameter names.
                             return "Level" + std::to_string(info.param.level) +
                                    (info.param.expert ? "Expert" : "Easy");
                         });

}  // namespace
}  // namespace skyramp::testing
