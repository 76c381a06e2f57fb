// Moving obstacles and the scripted driver on small scenes: a kinematic block driven into a car pushes it, a
// moving platform carries the car standing on it, an animator stepping with the physics moves a kinematic
// body at a steady speed, and the driver stops before a lit laser and goes only once it goes dark.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/scene_manager.h"
#include "platform/physics/car_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/kinematic_mover.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/engine_fixture.h"
#include "tools/driver/waypoint_driver.h"

namespace skyramp::testing {
namespace {

/// The pedals and wheel of the car on its object, worked by the driver's axes as the shipped cars' input
/// does: the signed pedal axis is the accelerator, which brakes below 0 and reverses near a standstill.
class Pedals : public Component {
public:
    void fixed_update() override {
        const Input& input = engine().input();
        auto* car = game_object().get_component<CarController>();
        car->set_accelerator(input.axis("Vertical"));
        car->set_steering(input.axis("Horizontal"));
    }
};

class KinematicMotionTest : public EngineTest {
protected:
    GameObject& make(const std::string& name, Vec3 at, float heading = 0) {
        GameObject& g = h.engine().scenes().active().create(name);
        g.transform().local_position = at;
        g.transform().local_rotation = quat_from_euler({0, heading, 0});
        return g;
    }
    void ground() { make("Ground", {0, -0.5f, 0}).add_component<BoxCollider>().size = {400, 1, 400}; }
    CarController& car(Vec3 at) {
        GameObject& g = make("Car", at);
        g.tag = "Player";
        g.add_component<Rigidbody>().mass = physics::VehicleTuning().mass;
        return g.add_component<CarController>();
    }
    /// A kinematic box moving along its forward axis (heading degrees) at `speed`.
    GameObject& moving_box(Vec3 at, Vec3 size, float heading, float speed) {
        GameObject& g = make("Mover", at, heading);
        g.add_component<BoxCollider>().size = size;
        auto& body = g.add_component<Rigidbody>();
        body.isKinematic = true;
        body.useGravity = false;
        g.add_component<KinematicMover>().speed = speed;
        return g;
    }
};

TEST_F(KinematicMotionTest, ABlockDrivenIntoTheCarPushesItAlong) {
    ground();
    CarController& c = car({0, 1.2f, 6});
    h.advance_game(1);
    moving_box({0, 1, 0}, {3, 1.6f, 2}, 0, 4);
    h.advance_game(4);
    const float z = c.transform().position().z;
    EXPECT_GT(z, 6 + 4 * 4 - 6) << "the car was shoved ahead of the block";
    const float block = h.find("Mover")->transform().position().z;
    EXPECT_GT(z - block, 2.0f) << "the block did not pass into or through the car";
    EXPECT_GT(c.transform().up().y, 0.9f);
}

TEST_F(KinematicMotionTest, APlatformCarriesTheCarStandingOnIt) {
    // A raised slab sliding sideways; the car stands on it without touching the pedals.
    make("Ground", {0, -0.5f, 0});
    GameObject& slab = moving_box({0, 0.5f, 0}, {12, 1, 12}, 90, 3);
    slab.get_component<KinematicMover>()->set_enabled(false);
    CarController& c = car({0, 2.2f, 0});
    h.advance_game(1.5);
    ASSERT_EQ(c.wheels_on_ground(), 4);
    slab.get_component<KinematicMover>()->set_enabled(true);
    h.advance_game(2);
    const float carried = c.transform().position().x;
    EXPECT_NEAR(carried, slab.transform().position().x, 0.6f) << "the car kept its place on the slab";
    EXPECT_GT(carried, 4.5f) << "the car rode 6 m with the slab";
}

TEST_F(KinematicMotionTest, AnAnimatorSteppingWithThePhysicsMovesItsBodyEvenly) {
    // A slide from x = 0 to 10 over 5 s, keyed on a child that is a kinematic body.
    h.memory_scenes().put("animations/slide",
                          R"({"clips": {"slide": {"length": 5, "tracks": [{"path": "Block",
        "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 5, "value": [10, 0, 0]}]}]}},
        "layers": [{"name": "Base", "default": "Slide", "states": [{"name": "Slide", "clip": "slide"}],
                    "transitions": []}]})");
    GameObject& holder = make("Holder", {0, 5, 0});
    holder.set_active(false);  // wakes, and reads its controller, once set up
    GameObject& block = h.engine().scenes().active().create("Block");
    block.set_parent(&holder);
    block.add_component<BoxCollider>();
    auto& body = block.add_component<Rigidbody>();
    body.isKinematic = true;
    body.useGravity = false;
    auto& animator = holder.add_component<Animator>();
    animator.controller = "slide";
    animator.physics = true;
    holder.set_active(true);
    ASSERT_TRUE(animator.has_controller());
    h.advance_game(1);
    // Frames that do not line up with the physics steps (three frames to two steps): the body still moves
    // the same distance every step, so the speed the physics sees is the clip's 2 m/s at every frame.
    const float start = block.transform().position().x;
    float slowest = 100, fastest = 0;
    for (int frame = 0; frame < 90; ++frame) {
        h.frame(1.0 / 75);
        slowest = std::min(slowest, body.velocity().x);
        fastest = std::max(fastest, body.velocity().x);
    }
    EXPECT_NEAR(slowest, 2.0f, 0.05f);
    EXPECT_NEAR(fastest, 2.0f, 0.05f);
    EXPECT_NEAR(block.transform().position().x - start, 2.0f * 90 / 75, 0.05f);
}

class DriverHoldTest : public KinematicMotionTest {
protected:
    /// A straight road north with a laser across it at z = 40 and the driver told to stop for it there.
    WaypointDriver& road_with_laser(GameObject*& laser) {
        ground();
        car({0, 1.2f, 0}).game_object().add_component<Pedals>();
        laser = &make("Laser", {0, 1, 40});
        GameObject& driver_object = make("Driver", {0, 0, 0});
        auto& driver = driver_object.add_component<WaypointDriver>();
        driver.waypoints = {{0, 0, 20}, {0, 0, 38}, {0, 0, 80}};
        driver.speeds = {12, 8, 12};
        driver.loop = false;
        driver.topSpeed = 15;
        driver.holdAt = {1};
        driver.holdFor = {Ref<GameObject>(laser)};
        driver.freshHolds = {1};
        return driver;
    }
    float car_z() { return h.engine().find_with_tag("Player")->transform().position().z; }
};

TEST_F(DriverHoldTest, StopsBeforeALitLaserAndGoesOnlyWhenItGoesDarkAnew) {
    GameObject* laser = nullptr;
    WaypointDriver& driver = road_with_laser(laser);
    laser->set_active(false);
    h.advance_game(1);
    // Dark as the car comes: it still stops, as a fresh stop waits to see the beam lit where it stands.
    h.advance_game(8);
    const float stopped = car_z();
    EXPECT_LT(stopped, 38.0f);
    EXPECT_GT(stopped, 30.0f);
    laser->set_active(true);
    h.advance_game(3);
    EXPECT_NEAR(car_z(), stopped, 0.3f) << "waits while the beam is lit";
    laser->set_active(false);
    h.advance_game(6);
    EXPECT_GT(car_z(), 60.0f) << "drives on once the beam goes dark";
    EXPECT_GE(driver.next(), 2u);
}

// Rolled back while it waits at a lit beam (a nudge, a slope), the car is braked to a stand; the brake
// pedal pressed against a backward roll would drive it away in reverse.
TEST_F(DriverHoldTest, BrakesARollBackAtALitLaserInsteadOfReversingAway) {
    GameObject* laser = nullptr;
    road_with_laser(laser);
    h.advance_game(9);
    const float stopped = car_z();
    ASSERT_LT(stopped, 38.0f) << "stopped before the lit beam";
    h.engine().find_with_tag("Player")->get_component<Rigidbody>()->set_velocity({0, 0, -3});
    h.advance_game(4);
    EXPECT_NEAR(car_z(), stopped, 2.0f) << "backed away from the beam";
    EXPECT_LT(glm::length(h.engine().find_with_tag("Player")->get_component<Rigidbody>()->velocity()), 0.5f);
}

}  // namespace
}  // namespace skyramp::testing
