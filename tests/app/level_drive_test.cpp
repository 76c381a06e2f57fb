// Every level can be driven from start to finish: a scripted driver presses the pedals and steering of the
// real level scene, in each mode, and the level must end completed, not failed, within its countdown.
#include <gtest/gtest.h>

#include "app/build_list.h"
#include "app/game_components.h"
#include "level/game_manager.h"
#include "platform/waypoint_driver.h"
#include "tests/support/engine_fixture.h"

namespace skyramp::testing {
namespace {

struct Drive {
    int level;
    bool expert;
    const char* countdown_after_start;  ///< Expert has its own, shorter limit; null: not checked
};

class LevelDriveTest : public EngineTest, public ::testing::WithParamInterface<Drive> {
protected:
    LevelDriveTest() {
        register_game_components(ComponentRegistry::global());
        if (auto list = read_build_list(std::string(SKYRAMP_SOURCE_DIR) + "/scenes"))
            h.engine().scenes().set_build_list(list->scenes);
    }
};

TEST_P(LevelDriveTest, ScriptedDriverFinishesTheLevel) {
    const Drive d = GetParam();
    const char* unlocked_key = d.expert ? "LevelsUnlockedExpert" : "LevelsUnlockedEasy";
    h.engine().store().set_int("TutorialDone", 1);
    h.engine().store().set_int(unlocked_key, d.level);
    GameManager::isExpertMode = d.expert;
    ASSERT_TRUE(h.load(std::to_string(d.level)));
    h.advance_game(1);
    ASSERT_TRUE(h.click("LevelHUD/Level_Start/Panel_Anim/Btn_Start"));
    h.advance_game(1.5);
    if (d.countdown_after_start)
        EXPECT_EQ(h.text("LevelHUD/InGame/Countdown/Label"), d.countdown_after_start);
    const std::string root = d.expert ? "ExpertMode" : "EasyMode";
    auto* driver = h.find(root + "/Test Driver")->get_component<WaypointDriver>();
    ASSERT_NE(driver, nullptr);
    driver->set_enabled(true);
    for (int i = 0; i < 150 * 10 && !GameManager::levelFinished && !GameManager::Level_Failed; ++i)
        h.advance_game(0.1);
    EXPECT_TRUE(GameManager::levelFinished)
        << "stopped at waypoint " << driver->next() << " of " << driver->waypoints.size();
    EXPECT_FALSE(GameManager::Level_Failed) << GameManager::LevelFailed_Cause.value_or("");
    h.advance_real(3);
    EXPECT_TRUE(h.shown("LevelHUD/Claim5x_Panel")) << "the claim panel opens after the finish";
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
