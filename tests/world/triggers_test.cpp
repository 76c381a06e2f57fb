// Tag-filtered zones, the collision prompt and the police catch.
#include <gmock/gmock.h>

#include "level/ui_controller.h"
#include "platform/anim/animator.h"
#include "platform/ui/ui_elements.h"
#include "tests/world/world_fixture.h"
#include "world/car_trigger.h"
#include "world/collision_prompt.h"
#include "world/menu_trigger.h"
#include "world/police_trigger.h"

namespace skyramp::testing {
namespace {

class ZoneTest : public WorldTest {
protected:
    /// Drives a kinematic body tagged `tag` (under a root tagged `root_tag`, when given) in and out of
    /// `trigger`'s zone; returns the enter and exit counts.
    template <class Zone>
    std::pair<int, int> pass_through(Zone& trigger, const std::string& tag, const char* root_tag = nullptr) {
        int enters = 0, exits = 0;
        trigger.TriggerEnterEvent.add_listener([&] { ++enters; });
        trigger.TriggerExitEvent.add_listener([&] { ++exits; });
        GameObject* root = root_tag ? &make("Root", {0, 0, -20}) : nullptr;
        if (root) root->tag = root_tag;
        GameObject& body = mover("Body", tag, {0, 0, root ? 0.0f : -20.0f}, root);
        GameObject& moved = root ? *root : body;
        h.frame();
        move_to(moved, trigger.transform().position());
        move_to(moved, {0, 0, 20});
        return {enters, exits};
    }
};

// [CarTrigger] Only a listed tag, matched exactly on the collider's own object, counts.
TEST_F(ZoneTest, CarTriggerCountsTheCollidersOwnTagOnly) {
    const struct {
        const char* name;
        std::vector<std::string> tags;
        const char* collider_tag;
        const char* root_tag;
        int fired;  ///< enter and exit each
    } rows[] = {
        {"empty list never fires", {}, "Player", nullptr, 0},
        {"listed tag", {"Finish", "Player"}, "Player", nullptr, 1},
        {"case differs", {"Player"}, "PLAYER", nullptr, 0},
        {"root's tag does not count", {"Player"}, "Wheel", "Player", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto& trigger = zone("Zone", {0, 0, 0}).add_component<CarTrigger>();
        trigger.tagsToDetect = row.tags;
        EXPECT_EQ(pass_through(trigger, row.collider_tag, row.root_tag),
                  std::make_pair(row.fired, row.fired));
        h.engine().destroy(trigger.game_object());
        for (auto* name : {"Root", "Body"})
            if (GameObject* g = h.find(name)) h.engine().destroy(*g);
        h.frame();
    }
}

// [MenuTrigger] The enter event sees the entering object alive; it is destroyed after. Unlisted: neither.
TEST_F(ZoneTest, MenuTriggerFiresBeforeItDestroysAndLeavesUnlistedTagsAlone) {
    auto& trigger = zone("Zone", {0, 0, 0}).add_component<MenuTrigger>();
    trigger.tagsToDetect = {"Player"};
    trigger.destroyObj = true;
    GameObject& stranger = mover("Stranger", "Traffic", {0, 0, -20});
    GameObject& player = mover("Player", "Player", {0, 0, -30});
    Ref<GameObject> player_ref = &player;
    bool player_shown_at_event = false;
    int enters = 0;
    trigger.TriggerEnterEvent.add_listener([&] {
        ++enters;
        player_shown_at_event = player_ref && player_ref->shown();
    });
    h.frame();
    move_to(stranger, {0, 0, 0});
    EXPECT_EQ(enters, 0);
    EXPECT_TRUE(stranger.shown());

    move_to(player, {0, 0, 0});
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(player_shown_at_event);
    h.frame();
    EXPECT_FALSE(player_ref) << "destroyed after the event";
    EXPECT_TRUE(stranger.shown());
}

// [CollisionPrompt] Shown on the first contact of the player; shown again after something hid it.
TEST_F(WorldTest, CollisionPromptShowsOncePerHidingAndOnlyForThePlayer) {
    GameObject& prompt = make("Prompt", {0, 0, 0});
    prompt.set_active(false);
    GameObject& block = make("Block", {0, 0.5f, 0});
    block.add_component<BoxCollider>().size = {6, 1, 6};
    block.add_component<CollisionPrompt>().Prompt = &prompt;
    GameObject& box = make("Box", {0, 3, 0});
    box.add_component<BoxCollider>();
    auto& body = box.add_component<Rigidbody>();
    auto drop = [&](const char* tag) {
        box.tag = tag;
        body.teleport({0, 3, 0}, Quat(1, 0, 0, 0));
        body.set_velocity({0, 0, 0});
        h.advance_game(1.5);
    };
    drop("Traffic");
    EXPECT_FALSE(prompt.active_self()) << "not the player";
    drop("Player");
    EXPECT_TRUE(prompt.shown());
    prompt.set_active(false);
    drop("Player");
    EXPECT_TRUE(prompt.shown()) << "shown again after something else hid it";
}

/// An animation controller whose "Hit" trigger plays a clip that pings the Probe on the police object.
constexpr const char* police_animation = R"({
  "parameters": [{"name": "Hit", "type": "trigger"}],
  "clips": {"hit": {"length": 0.5, "events": [{"time": 0.1, "component": "Probe", "operation": "Ping"}]}},
  "layers": [{"name": "Base", "default": "Idle",
    "states": [{"name": "Idle"}, {"name": "Hit", "clip": "hit", "loop": false}],
    "transitions": [{"from": "Idle", "to": "Hit", "conditions": [{"parameter": "Hit"}]},
                    {"from": "Hit", "to": "Idle", "onEnd": true}]}]})";

class PoliceTest : public WorldTest {
protected:
    PoliceTest() {
        h.memory_scenes().put("animations/PoliceCatch", police_animation);
        screens.Txt_Level_Failed = &make("FailText", {0, 0, 0}).add_component<Text>();
        GameObject& g = make("Police", {0, 0, 0});
        g.set_active(false);  // the animator reads its controller when first shown
        police = &g.add_component<PoliceTrigger>();
        g.add_component<Animator>().controller = "PoliceCatch";
        g.add_component<Probe>().label = "police";
        g.set_active(true);
    }
    [[nodiscard]] std::string fail_text() const { return screens.Txt_Level_Failed->text; }
    [[nodiscard]] size_t hits() const { return std::ranges::count(journal(), std::string("police.Ping")); }

    GameManager& gm = level();
    UIController& screens = make("Screens", {0, 0, 0}).add_component<UIController>();
    PoliceTrigger* police = nullptr;
};

// [PoliceTrigger] A catch fails the level with one of its causes on the failure screen; it happens once, and
// no later failure replaces the cause.
TEST_F(PoliceTest, CatchEndsTheLevelOnceShowingOneOfItsCauses) {
    const std::vector<std::string> causes = {"Busted by the police!", "The police caught you!"};
    police->Causes = causes;
    h.frame();
    police->Trigger();
    EXPECT_TRUE(GameManager::Level_Failed);
    EXPECT_TRUE(GameManager::GameOver) << "the failure sequence runs";
    ASSERT_TRUE(GameManager::LevelFailed_Cause);
    EXPECT_THAT(causes, ::testing::Contains(*GameManager::LevelFailed_Cause));
    EXPECT_EQ(fail_text(), *GameManager::LevelFailed_Cause);
    h.advance_game(1);
    EXPECT_EQ(hits(), 1u);

    const std::string shown = fail_text();
    GameManager::LevelFailed_Cause = "overwritten";
    police->Trigger();
    gm.callLevelFail(std::string("Time up"));
    h.advance_game(3);
    EXPECT_EQ(GameManager::LevelFailed_Cause, "overwritten") << "a second catch chooses no cause";
    EXPECT_EQ(fail_text(), shown);
    EXPECT_EQ(hits(), 1u) << "\"Hit\" fired once";
}

// [PoliceTrigger] Without causes the catch stores none and still fails the level and fires "Hit".
TEST_F(PoliceTest, CatchWithoutCausesStillFailsAndHits) {
    h.frame();
    police->Trigger();
    h.advance_game(1);
    EXPECT_TRUE(GameManager::Level_Failed);
    EXPECT_FALSE(GameManager::LevelFailed_Cause);
    EXPECT_TRUE(GameManager::GameOver);
    EXPECT_EQ(hits(), 1u);
}

}  // namespace
}  // namespace skyramp::testing
