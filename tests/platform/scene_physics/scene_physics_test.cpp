// Physics through scene objects: bodies follow their objects, contact hooks reach both sides with tags,
// drag slows a body, the car drives and flies, particles report each hit object once per step.
#include <gmock/gmock.h>

#include "platform/physics/car_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/view/particle_system.h"
#include "tests/support/engine_fixture.h"

namespace skyramp::testing {
namespace {

/// Journals the contact hooks of its object, with the other side's tag.
class ContactLog : public Component {
public:
    // Entries stand in the order the hooks ran. Each starts with its kind, which only() filters
    // by, so a test can match one kind exactly and ignore the rest.
    std::vector<std::string> seen;
    void on_trigger_enter(Collider& other) override {
        seen.push_back("trigger enter " + other.game_object().tag);
    }
    void on_trigger_exit(Collider& other) override {
        seen.push_back("trigger exit " + other.game_object().tag);
    }
    // An enter without contact points gets an extra suffix, so an exact match on "collision enter
    // Track" also proves that points were delivered.
    void on_collision_enter(const Collision& c) override {
        seen.push_back("collision enter " + c.other->tag + (c.contacts.empty() ? " without points" : ""));
    }
    void on_collision_exit(const Collision& c) override { seen.push_back("collision exit " + c.other->tag); }
    // Logs the other object's name where the hooks above log its tag.
    void on_particle_collision(GameObject& other) override { seen.push_back("particle " + other.name); }
};

class ScenePhysicsTest : public EngineTest {
protected:
    GameObject& make(const std::string& name, Vec3 at) {
        GameObject& g = h.engine().scenes().active().create(name);
        g.transform().local_position = at;
        return g;
    }
    // The box is 1 thick and centred at y = -0.5, so its top face lies at y = 0 and heights in the
    // tests are heights above the ground.
    GameObject& ground() {
        GameObject& g = make("Ground", {0, -0.5f, 0});
        g.add_component<BoxCollider>().size = {400, 1, 400};
        return g;
    }
    GameObject& falling_box(Vec3 at, const std::string& tag) {
        GameObject& g = make("Box", at);
        g.tag = tag;
        g.add_component<BoxCollider>();
        g.add_component<Rigidbody>();
        return g;
    }
    // Keeps the entries that start with the prefix, in order and with repeats: rfind with position
    // 0 can match only at the start of the text.
    static std::vector<std::string> only(const std::vector<std::string>& seen, const std::string& prefix) {
        std::vector<std::string> out;
        for (auto& s : seen)
            if (s.rfind(prefix, 0) == 0) out.push_back(s);
        return out;
    }
};

TEST_F(ScenePhysicsTest, BodyFallsAndItsObjectFollows) {
    ground();
    GameObject& box = falling_box({0, 5, 0}, "Untagged");
    h.advance_game(3);
    // The centre of a box 1 high rests half its height, 0.5, above the top of the ground.
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.05f) << "rests on the ground";
}

TEST_F(ScenePhysicsTest, TriggerReportsEnterAndExitOnceToBothSidesWithTheirTags) {
    GameObject& zone = make("Zone", {0, 3, 0});
    auto& zone_box = zone.add_component<BoxCollider>();
    zone_box.isTrigger = true;
    // The zone spans y = 2.5 to 3.5. The box starts at 6 and has left it once its centre is below
    // 2; with no ground in this scene it falls on and cannot enter again.
    zone_box.size = {4, 1, 4};
    auto& zone_log = zone.add_component<ContactLog>();
    GameObject& car = falling_box({0, 6, 0}, "Player");
    auto& car_log = car.add_component<ContactLog>();
    h.advance_game(2.5);
    EXPECT_THAT(zone_log.seen, ::testing::ElementsAre("trigger enter Player", "trigger exit Player"));
    // The zone is never given a tag, so the car's side reads the default one, "Untagged".
    EXPECT_THAT(car_log.seen, ::testing::ElementsAre("trigger enter Untagged", "trigger exit Untagged"));
}

TEST_F(ScenePhysicsTest, CollisionHooksCarryTheOtherTagAndContactPoints) {
    GameObject& floor = ground();
    floor.tag = "Track";
    auto& floor_log = floor.add_component<ContactLog>();
    GameObject& box = falling_box({0, 2, 0}, "Player");
    auto& box_log = box.add_component<ContactLog>();
    h.advance_game(1.5);
    EXPECT_THAT(only(box_log.seen, "collision"), ::testing::ElementsAre("collision enter Track"));
    EXPECT_THAT(only(floor_log.seen, "collision"), ::testing::ElementsAre("collision enter Player"));
    // The box is destroyed while it rests on the floor, so the contact ends by destruction and not
    // by parting.
    h.engine().destroy(box);
    h.advance_game(0.1);
    EXPECT_THAT(only(floor_log.seen, "collision"), ::testing::ElementsAre("collision enter Player"))
        << "no exit hook reaches a destroyed object's partner with a dangling other";
}

TEST_F(ScenePhysicsTest, DisabledColliderTakesNoPart) {
    ground();
    GameObject& zone = make("Zone", {0, 3, 0});
    auto& zone_box = zone.add_component<BoxCollider>();
    zone_box.isTrigger = true;
    auto& log = zone.add_component<ContactLog>();
    // The box falls through the zone's place on its way to the ground, so an enabled trigger would
    // have logged an enter here.
    zone_box.set_enabled(false);
    falling_box({0, 6, 0}, "Player");
    h.advance_game(2);
    EXPECT_TRUE(log.seen.empty());
}

TEST_F(ScenePhysicsTest, RaisingLinearDragSlowsTheBody) {
    // Returns the speed left after one second from a start of 10. Gravity is off so that drag
    // alone can change the speed. Both runs start at the same point, so the puck is destroyed and
    // a frame run before the next one is made.
    auto run = [&](float drag) {
        GameObject& g = make("Puck", {0, 10, 0});
        g.add_component<SphereCollider>();
        auto& rb = g.add_component<Rigidbody>();
        rb.useGravity = false;
        h.frame();
        rb.set_velocity({10, 0, 0});
        rb.set_drag(drag);
        h.advance_game(1);
        const float speed = glm::length(rb.velocity());
        h.engine().destroy(g);
        h.frame();
        return speed;
    };
    // The run without drag is the baseline and must keep its 10. With drag 2 each step divides the
    // speed by 1.04, which leaves about 1.41 after 50 steps. Continuous decay, 10 * e^-2, would
    // give about 1.35, just outside the tolerance, so the check also pins the per-step formula.
    const float free = run(0), dragged = run(2);
    EXPECT_NEAR(free, 10, 0.01f);
    // v = 10 / (1 + 2*0.02)^50 after one second of 0.02 s steps
    EXPECT_NEAR(dragged, 10 / std::pow(1.04f, 50.0f), 0.05f);
}

class CarTest : public ScenePhysicsTest {
protected:
    CarController& car(Vec3 at) {
        GameObject& g = make("Car", at);
        g.add_component<Rigidbody>().mass = physics::VehicleTuning().mass;
        return g.add_component<CarController>();
    }
};

TEST_F(CarTest, FullThrottleOnFlatGroundAcceleratesAndStaysUpright) {
    ground();
    CarController& c = car({0, 1.2f, 0});
    // Lets the car settle on its wheels before the throttle opens.
    h.advance_game(1);
    c.set_accelerator(1);
    h.advance_game(4);
    EXPECT_GT(c.speed_kmh(), 60);
    EXPECT_EQ(c.wheels_on_ground(), 4);
    // An up.y of 0.98 allows a tilt of about 11 degrees.
    EXPECT_GT(c.transform().up().y, 0.98f);
    EXPECT_GT(c.transform().position().z, 20) << "the object follows the chassis";
}

TEST_F(CarTest, AirborneDuringAFallAndBackOnItsWheelsAfterLanding) {
    ground();
    CarController& c = car({0, 6, 0});
    // A fall from rest covers less than half a metre in 0.3 s, so the car is still far above the
    // ground.
    h.advance_game(0.3);
    EXPECT_TRUE(c.airborne());
    h.advance_game(2.5);
    EXPECT_FALSE(c.airborne());
    EXPECT_EQ(c.wheels_on_ground(), 4);
    EXPECT_GT(c.transform().up().y, 0.98f) << "lands without bouncing over";
}

TEST_F(CarTest, DragOnTheCarsRigidbodySlowsIt) {
    ground();
    CarController& c = car({0, 1.2f, 0});
    c.set_accelerator(1);
    h.advance_game(4);
    c.set_accelerator(0);
    // The drag is set on the Rigidbody and not on the controller, so the drop in speed shows that
    // the car's motion obeys its body's drag.
    c.game_object().get_component<Rigidbody>()->set_drag(30);
    const float before = c.speed_kmh();
    h.advance_game(1);
    EXPECT_LT(c.speed_kmh(), before * 0.2f);
}

TEST_F(ScenePhysicsTest, ParticlesReportEachHitObjectOncePerStep) {
    // The near face is at z = 2.5, which particles at speed 20 reach in about 0.125 s, so nearly
    // the whole second yields hits. At 500 particles a second, one report per particle would give
    // hundreds of entries, far above the limit of 51.
    GameObject& wall = make("Wall", {0, 0, 3});
    wall.add_component<BoxCollider>().size = {20, 20, 1};
    GameObject& spray = make("Spray", {0, 0, 0});
    auto& ps = spray.add_component<ParticleSystem>();
    ps.collisions = true;
    ps.rate = 500;
    ps.speed = 20;
    ps.spread = 5;
    ps.lifetime = 2;
    auto& log = spray.add_component<ContactLog>();
    h.advance_game(1);
    const auto hits = only(log.seen, "particle");
    // Each() holds for an empty list, so the last check would prove nothing without this one.
    ASSERT_FALSE(hits.empty());
    EXPECT_LE(hits.size(), 51u) << "at most one report per physics step for the one wall";
    EXPECT_THAT(hits, ::testing::Each(std::string("particle Wall")));
}

}  // namespace
}  // namespace skyramp::testing
