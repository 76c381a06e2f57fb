// Every level can be driven from start to finish: a scripted driver presses the pedals and steering of the
// real level scene, in each mode, and the level must end completed, not failed, within its countdown.
#include <gtest/gtest.h>

#include "tests/app/shipped_level.h"

namespace skyramp::testing {
namespace {

struct Drive {
    int level;
    bool expert;
    const char* countdown_after_start;  ///< Expert has its own, shorter limit; null: not checked
};

class LevelDriveTest : public ShippedLevelTest, public ::testing::WithParamInterface<Drive> {};

TEST_P(LevelDriveTest, ScriptedDriverFinishesTheLevel) {
    const Drive d = GetParam();
    // The start panel closes in 1 s, the 3-2-1 takes 3 s; then half a second of driving.
    ASSERT_NO_FATAL_FAILURE(start_level(d.level, d.expert, 4.5));
    if (d.countdown_after_start) {
        EXPECT_EQ(h.text(countdown_label), d.countdown_after_start);
    }
    WaypointDriver& driver = drive(d.expert);
    run_to_the_end(150);
    EXPECT_TRUE(GameManager::levelFinished)
        << "stopped at waypoint " << driver.next() << " of " << driver.waypoints.size();
    EXPECT_FALSE(GameManager::Level_Failed) << failure_text();
    // The claim panel opens 2.5 s after the finish, later where closing lines are typed first (level 2).
    for (int i = 0; i < 120 && !h.shown("LevelHUD/Claim5x_Panel"); ++i) h.advance_real(0.1);
    EXPECT_TRUE(h.shown("LevelHUD/Claim5x_Panel")) << "the claim panel opens after the finish";
    const char* unlocked_key = d.expert ? "LevelsUnlockedExpert" : "LevelsUnlockedEasy";
    EXPECT_EQ(h.engine().store().get_int(unlocked_key, 1), std::min(d.level + 1, 10))
        << "the next level of the mode opens";
}

std::vector<Drive> every_level() {
    std::vector<Drive> drives = {
        {1, false, "02:00"}, {1, true, "01:35"}, {2, false, "02:00"}, {2, true, "01:30"}};
    for (int n = 3; n <= 10; ++n) {
        drives.push_back({n, false, "02:00"});
        drives.push_back({n, true, nullptr});
    }
    return drives;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelDriveTest, ::testing::ValuesIn(every_level()), [](const auto& info) {
    return "Level" + std::to_string(info.param.level) + (info.param.expert ? "Expert" : "Easy");
});

}  // namespace
}  // namespace skyramp::testing
