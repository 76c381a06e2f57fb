// Respawn memory and the level's trigger zones: where a car comes back, which points it takes, and which
// colliders a zone counts.
#include <gtest/gtest.h>

#include "level/car_position.h"
#include "level/respawn_trigger.h"
#include "level/trigger_system.h"
#include "level/ui_controller.h"
#include "tests/level/car_world_fixture.h"

namespace skyramp::testing {
namespace {

class RespawnTest : public CarWorldTest {
protected:
    GameManager& gm = level();
};

// [Car_Position] A car rolled onto its side and still moving comes back upright on its point, at rest.
TEST_F(RespawnTest, RolledCarRespawnsOnItsPointWithoutRollOrSpeed) {
    ground();
    CarController& c = car({3, 1.2f, 4});
    c.transform().set_euler({0, 30, 0});
    auto& memory = c.game_object().add_component<Car_Position>();
    gm.PlayerCar = &c.game_object();
    h.advance_game(0.5);
    const Vec3 point = memory.CarPosition;

    auto* body = c.game_object().get_component<Rigidbody>();
    body->teleport({20, 1, -10}, quat_from_euler({0, 120, 90}));
    body->set_velocity({6, 0, 3});
    h.advance_game(0.5);
    ASSERT_LT(c.transform().up().y, 0.5f) << "lying on its side";

    memory.SetPosition();
    EXPECT_EQ(c.transform().position(), point);
    EXPECT_EQ(glm::length(body->velocity()), 0);
    EXPECT_GT(c.transform().up().y, 0.999f) << "no roll";
    EXPECT_NEAR(c.transform().forward().x, 0.5f, 1e-3f) << "heading of the point, 30 degrees";
    h.advance_game(1);
    EXPECT_GT(c.transform().up().y, 0.98f);
    const Vec3 at = c.transform().position();
    EXPECT_LT(glm::distance(Vec2(at.x, at.z), Vec2(point.x, point.z)), 0.1f) << "settles where it was put";
}

// [Car_Position] The start is the first point, its angles stored within -180..180.
TEST_F(RespawnTest, StartPoseIsTheFirstPointWithWrappedAngles) {
    GameObject& g = make("Car", {1, 2, 3});
    g.transform().set_euler({10, 270, 0});
    auto& memory = g.add_component<Car_Position>();
    h.frame();
    EXPECT_EQ(memory.CarPosition, Vec3(1, 2, 3));
    EXPECT_NEAR(memory.CarRotation.x, 10, 1e-3f);
    EXPECT_NEAR(memory.CarRotation.y, -90, 1e-3f);
}

class RespawnPointTest : public RespawnTest {
protected:
    RespawnPointTest() { gm.PlayerCar = &car_object; }
    GameObject& point(const std::string& name, Vec3 at, float heading) {
        GameObject& g = zone(name, at);
        g.transform().set_euler({0, heading, 0});
        g.add_component<RespawnTrigger>();
        return g;
    }
    GameObject& car_object = make("PlayerCar", {0, 0, -50});
    Car_Position& memory = car_object.add_component<Car_Position>();
    GameObject& driver = mover("Driver", "Player", {0, 0, -50});
};

// [RespawnTrigger] Each point is taken once, by the car's tag, and a later point replaces an earlier one.
TEST_F(RespawnPointTest, PointsAreTakenOnceInTheOrderPassed) {
    Ref<GameObject> first = &point("First", {0, 0, 10}, 200);
    Ref<GameObject> second = &point("Second", {0, 0, 30}, 90);
    h.frame();

    move_to(driver, {0, 0, 10});
    EXPECT_EQ(memory.CarPosition, Vec3(0, 0, 10));
    EXPECT_NEAR(memory.CarRotation.y, -160, 1e-3f);
    EXPECT_FALSE(first) << "the point is removed once taken";

    move_to(driver, {0, 0, 30});
    EXPECT_EQ(memory.CarPosition, Vec3(0, 0, 30));
    EXPECT_FALSE(second);

    move_to(driver, {0, 0, 10});
    EXPECT_EQ(memory.CarPosition, Vec3(0, 0, 30)) << "driving back over a taken point changes nothing";
}

TEST_F(RespawnPointTest, OtherTagsNeitherTakeNorRemoveThePoint) {
    Ref<GameObject> p = &point("Point", {0, 0, 10}, 0);
    GameObject& traffic = mover("Traffic", "Untagged", {0, 0, -50});
    h.frame();
    const Vec3 before = memory.CarPosition;
    move_to(traffic, {0, 0, 10});
    EXPECT_EQ(memory.CarPosition, before);
    EXPECT_TRUE(p && p->shown());
}

// [TriggerSystem] A zone counts the collider's tag or its topmost object's on entry, only the collider's own
// on exit, and hides the respawn button unless the zone is named "_Trigger".
TEST_F(RespawnTest, TriggerSystemFiltersByTagAndHidesTheRespawnButton) {
    const struct {
        const char* name;
        std::vector<std::string> tags;
        const char* zone_name;
        const char* collider_tag;
        const char* root_tag;  ///< tag of a parent the collider hangs under; null: the collider is the root
        int enters, exits;
        bool respawn_hidden;
    } rows[] = {
        {"empty list", {}, "Zone", "Player", nullptr, 0, 0, false},
        {"listed tag", {"Player"}, "Zone", "Player", nullptr, 1, 1, true},
        {"case differs", {"Player"}, "Zone", "player", nullptr, 0, 0, false},
        {"topmost object's tag", {"Player"}, "Zone", "Body", "Player", 1, 0, true},
        {"named _Trigger", {"Player", "Car"}, "_Trigger", "Car", nullptr, 1, 1, false},
    };
    UIController& screens = make("Screens", {0, 0, 0}).add_component<UIController>();
    GameObject& respawn_button = make("ReSpawn", {0, 0, 0});
    screens.ReSpawn = &respawn_button;
    ASSERT_EQ(UIController::UC.get(), &screens);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        respawn_button.set_active(true);
        GameObject& z = zone(row.zone_name, {0, 0, 0});
        auto& trigger = z.add_component<TriggerSystem>();
        trigger.tagsToDetect = row.tags;
        int enters = 0, exits = 0;
        trigger.TriggerEnterEvent.add_listener([&] { ++enters; });
        trigger.TriggerExitEvent.add_listener([&] { ++exits; });
        GameObject* root = row.root_tag ? &make("Root", {0, 0, -20}) : nullptr;
        if (root) root->tag = row.root_tag;
        GameObject& body = mover("Body", row.collider_tag, {0, 0, root ? 0.0f : -20.0f}, root);
        GameObject& moved = root ? *root : body;
        h.frame();
        move_to(moved, {0, 0, 0});
        move_to(moved, {0, 0, 20});
        EXPECT_EQ(enters, row.enters);
        EXPECT_EQ(exits, row.exits);
        EXPECT_EQ(!respawn_button.active_self(), row.respawn_hidden);
        h.engine().destroy(z);
        h.engine().destroy(moved);
        h.frame();
    }
}

}  // namespace
}  // namespace skyramp::testing
