// The world objects as scene data: every type by its scene name, its fields and its bindable operation.
#include <gmock/gmock.h>

#include "platform/audio/audio.h"
#include "tests/world/world_fixture.h"
#include "world/car_spawner.h"

namespace skyramp::testing {
namespace {

// Loads one scene from the test data folder, which the fixture adds as a scene source, and checks
// the objects' effects at load, after one frame and after 1.6 seconds of game time.
class WorldSceneTest : public WorldTest {
protected:
    WorldSceneTest() {
        h.engine().scenes().add_source(
            std::make_shared<FolderSceneSource>(std::string(SKYRAMP_SOURCE_DIR) + "/tests/data/scenes"));
    }
};

TEST_F(WorldSceneTest, SceneDataBuildsAndBindsEveryWorldObject) {
    // A failed load ends the test here, because the lines below dereference what they look up; the
    // last log line becomes the failure message.
    ASSERT_TRUE(h.load("world_objects")) << (h.log().lines.empty() ? "" : h.log().lines.back().text);
    EXPECT_EQ(copies("Traffic").size(), 1u) << "the spawner's first car";
    EXPECT_FALSE(h.find("EndingShashka")->get_component<AudioSource>()->enabled());
    h.frame();
    EXPECT_EQ(copies("Sparks").size(), 1u);

    h.advance_game(1.6);
    EXPECT_TRUE(h.shown("Prompt")) << "AutoObject showed it";
    EXPECT_THAT(journal(), ::testing::Contains("logic.Ping")) << "TimedEvent's binding";
    EXPECT_EQ(GameManager::LevelFailed_Cause, "Busted!") << "bound to PoliceTrigger.Trigger";
}

}  // namespace
}  // namespace skyramp::testing
