// The hazards of the shipped levels 1 and 2 in both modes, driven by the level's scripted driver: every fire
// is put out from its sprinkler pad and counted, the last one opens the gate before the finish, the driver
// waits for the lasers, and the flagman poses on six layers.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/animator.h"
#include "tests/app/shipped_level.h"
#include "world/fire_collision.h"
#include "world/lasers.h"
#include "world/play_animation.h"

namespace skyramp::testing {
namespace {

struct HazardRun {
    int level;
    bool expert;
    int fires;
};

class HazardLevelTest : public ShippedLevelTest, public ::testing::WithParamInterface<HazardRun> {
protected:
    [[nodiscard]] std::string root() const { return GetParam().expert ? "ExpertMode" : "EasyMode"; }
    template <class T>
    [[nodiscard]] std::vector<T*> in_mode() {
        return h.find(root())->get_components_in_children<T>();
    }
};

TEST_P(HazardLevelTest, FiresPutOutFromThePadsOpenTheGateAndTheDriverFinishes) {
    const HazardRun r = GetParam();
    h.engine().random().seed(r.level * 10 + r.expert);
    ASSERT_NO_FATAL_FAILURE(start_level(r.level, r.expert, 4.5));
    auto fires = in_mode<FireCollision>();
    ASSERT_EQ(static_cast<int>(fires.size()), r.fires);
    EXPECT_EQ(GameManager::GM->levelEnemies, r.fires) << "the kill target is the mode's fires";
    for (Lasers* laser : in_mode<Lasers>()) {
        ASSERT_TRUE(laser->_Laser);
        EXPECT_NE(laser->_Laser.get(), &laser->game_object());
    }
    GameObject* lamp = h.find(root() + "/Fire Gate/Stop Lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_TRUE(lamp->shown()) << "the gate stays shut until every fire is out";
    WaypointDriver& driver = drive(r.expert);
    run_to_the_end(150);
    EXPECT_TRUE(GameManager::levelFinished) << "stopped at waypoint " << driver.next() << " of "
                                            << driver.waypoints.size() << ": " << failure_text();
    for (FireCollision* fire : fires) EXPECT_TRUE(fire->isDead) << fire->game_object().path();
    EXPECT_EQ(GameManager::GM->enemiesDefeated, r.fires);
    EXPECT_FALSE(lamp->shown());
    EXPECT_LT(std::remainder(h.find(root() + "/Fire Gate/Boom")->transform().local_euler().z, 360.0f), -60)
        << "the boom is up";
}

INSTANTIATE_TEST_SUITE_P(Levels, HazardLevelTest,
                         ::testing::Values(HazardRun{1, false, 1}, HazardRun{1, true, 1},
                                           HazardRun{2, false, 3}, HazardRun{2, true, 3}),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level) +
                                    (info.param.expert ? "Expert" : "Easy");
                         });

class FlagmanTest : public ShippedLevelTest {};

// [PlayAnimation] The shipped flagman plays one state on each of six layers, "Null" for its empty upper body,
// and a second show plays the same six again.
TEST_F(FlagmanTest, PlaysSixLayersAtEveryShow) {
    ASSERT_NO_FATAL_FAILURE(start_level(1));
    GameObject* flagman = h.find("EasyMode/Flagman");
    ASSERT_NE(flagman, nullptr);
    auto* pose = flagman->get_component<PlayAnimation>();
    auto* animator = flagman->get_component<Animator>();
    ASSERT_TRUE(pose && animator && animator->has_controller());
    const std::vector<std::string> states = {"Stand", "Step", "Wave", "Point", "Null", "Bob"};
    for (int show = 0; show < 2; ++show) {
        EXPECT_EQ(pose->selected().size(), 6u);
        for (int layer = 0; layer < 6; ++layer)
            EXPECT_EQ(animator->current_state(layer), states[layer]) << layer;
        flagman->set_active(false);
        h.frame();
        flagman->set_active(true);
        h.frame();
    }
}

}  // namespace
}  // namespace skyramp::testing
