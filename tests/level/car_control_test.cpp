// Car spawn, control input and the on-screen wheel: which control steers, what the car keeps in the air and
// after the level's end, and how the wheel turns and springs back.
#include <gtest/gtest.h>

#include "level/car_control_input.h"
#include "level/player_car_spawner.h"
#include "level/steering_wheel.h"
#include "level/ui_controller.h"
#include "platform/ui/canvas.h"
#include "platform/physics/car_camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_elements.h"
#include "tests/level/car_world_fixture.h"

namespace skyramp::testing {
namespace {

/// The default 1600 x 900 screen, whose canvas units are pixels; the wheel sits in its middle.
constexpr Vec2 wheel_centre{800, 450};
constexpr float reach = 100;  ///< how far from the centre the finger turns the wheel

/// A point on a circle around the wheel centre, `degrees` clockwise from straight up (screen y grows down).
Vec2 around_wheel(float degrees, float radius = reach) {
    const float r = glm::radians(degrees);
    return wheel_centre + Vec2(std::sin(r), -std::cos(r)) * radius;
}

class ControlTest : public CarWorldTest {
protected:
    SteeringWheel& wheel() {
        GameObject& canvas = make("Canvas", {0, 0, 0});
        canvas.add_component<Canvas>();
        canvas.add_component<RectTransform>();
        GameObject& g = make("Wheel", {0, 0, 0}, &canvas);
        auto& rect = g.add_component<RectTransform>();
        rect.sizeDelta = {2 * reach + 40, 2 * reach + 40};
        g.add_component<Image>();
        auto& w = g.add_component<SteeringWheel>();
        w.UI_Element = &rect;
        return w;
    }
    /// Presses at the first angle and drags through the others in turn, one frame per event.
    void turn(std::initializer_list<float> degrees, float radius = reach) {
        auto it = degrees.begin();
        pointer(PointerPhase::press, around_wheel(*it, radius));
        for (++it; it != degrees.end(); ++it) pointer(PointerPhase::drag, around_wheel(*it, radius));
    }
    void pointer(PointerPhase phase, Vec2 at) {
        h.pointer(0, phase, at);
        h.frame();
    }
    CarControlInput& controls(CarController& c) {
        auto& in = c.game_object().add_component<CarControlInput>();
        in.accelAxis = "Vertical";
        in.brakeAxis = "Brake";
        in.steerAxis = "Horizontal";
        in.pitchAxis = "Pitch";
        in.ebrakeAxis = "Handbrake";
        in.boostButton = "B";
        return in;
    }
    void set_axis(const std::string& axis, float value) {
        h.engine().input().set_axis_source(axis, "test", value);
    }
    void launch(CarController& c, float metres) {
        Transform& t = c.transform();
        c.game_object().get_component<Rigidbody>()->teleport(t.position() + Vec3(0, metres, 0), t.rotation());
        h.advance_game(0.1);
    }
};

// [CarControlInput] Pedals and steering are held from take-off to touch-down; air control still passes.
TEST_F(ControlTest, DrivingInputsAreHeldInTheAirUntilAWheelTouchesAgain) {
    level();
    ground();
    CarController& c = car();
    controls(c);
    h.advance_game(1);
    set_axis("Vertical", 1);
    set_axis("Horizontal", 0.5f);
    h.advance_game(0.2);
    ASSERT_EQ(c.input().accelerator, 1);
    ASSERT_FALSE(GameManager::isInAir);

    launch(c, 6);
    ASSERT_TRUE(GameManager::isInAir);
    set_axis("Vertical", 0);
    set_axis("Horizontal", -1);
    set_axis("Brake", 1);
    set_axis("Pitch", 1);
    h.advance_game(0.4);
    ASSERT_TRUE(c.airborne()) << "still falling";
    EXPECT_EQ(c.input().accelerator, 1) << "full throttle kept after release in the air";
    EXPECT_EQ(c.input().steering, 0.5f);
    EXPECT_EQ(c.input().brake, 0);
    EXPECT_EQ(c.input().pitch, 1) << "air control is not held back";
    set_axis("Pitch", 0);

    h.advance_game(2);
    ASSERT_FALSE(c.airborne());
    EXPECT_FALSE(GameManager::isInAir);
    EXPECT_EQ(c.input().accelerator, 0);
    EXPECT_EQ(c.input().steering, -1);
    EXPECT_EQ(c.input().brake, 1);
}

// [CarControlInput] At the level's end the car keeps what it last received, whatever the controls do.
TEST_F(ControlTest, GameOverFreezesEveryInputTheCarLastHad) {
    level();
    ground();
    CarController& c = car();
    controls(c);
    h.advance_game(0.5);
    set_axis("Vertical", 1);
    set_axis("Horizontal", 0.25f);
    set_axis("Handbrake", 1);
    h.engine().input().key_down("B");
    h.advance_game(0.1);
    const physics::VehicleInput before = c.input();
    ASSERT_TRUE(before.handbrake && before.boost);

    GameManager::GameOver = true;
    set_axis("Vertical", -1);
    set_axis("Horizontal", -1);
    set_axis("Handbrake", 0);
    set_axis("Brake", 1);
    set_axis("Pitch", -1);
    h.engine().input().key_up("B");
    h.advance_game(0.5);
    EXPECT_EQ(c.input().accelerator, before.accelerator);
    EXPECT_EQ(c.input().steering, before.steering);
    EXPECT_EQ(c.input().brake, before.brake);
    EXPECT_EQ(c.input().handbrake, before.handbrake);
    EXPECT_EQ(c.input().boost, before.boost);
    EXPECT_EQ(c.input().pitch, before.pitch);
}

// [CarControlInput] The shown wheel beats tilt, tilt beats the arrows, and the desktop steers by keys only.
TEST_F(ControlTest, SteeringComesFromTheWheelThenTiltThenTheArrows) {
    const struct {
        const char* name;
        bool wheel_shown, tilt, desktop;
        float tilt_x, expected;
    } rows[] = {
        {"wheel shown with tilt on", true, true, false, 0.3f, 90 / 200.0f},
        {"tilt at 0.3", false, true, false, 0.3f, 0.3f},
        {"tilt with the phone flat", false, true, false, 0, 0},
        {"arrows", false, false, false, 0.3f, -1},
        {"desktop keys over wheel and tilt", true, true, true, 0.3f, -1},
    };
    GameManager& gm = level();
    ground();
    SteeringWheel& w = wheel();
    make("Screens", {0, 0, 0}).add_component<UIController>().steeringWheel = &w.game_object();
    CarController& c = car();
    CarControlInput& in = controls(c);
    turn({0, 45, 90});  // held a quarter turn right
    ASSERT_EQ(in.SW.get(), &w) << "taken from the screens on the first frame";
    set_axis("Horizontal", -1);
    h.advance_game(0.5);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        w.game_object().set_active(row.wheel_shown);
        gm.useTilt = row.tilt;
        h.engine().device().desktop_input = row.desktop;
        h.engine().input().acceleration = {row.tilt_x, -1, 0};
        h.advance_game(0.1);
        EXPECT_FLOAT_EQ(c.input().steering, row.expected);
    }
}

// [SteeringWheel] However far the finger goes round, the wheel stops at exactly full lock either way.
TEST_F(ControlTest, WheelDraggedPastFullLockReadsExactlyOne) {
    SteeringWheel& w = wheel();
    turn({0, 90, 170, 225, 270, 300});
    EXPECT_EQ(w.GetClampedValue(), 1.0f);
    pointer(PointerPhase::release, around_wheel(300));
    h.advance_game(0.2);
    ASSERT_EQ(w.GetClampedValue(), 0);
    turn({0, -90, -170, -225, -270, -300});
    EXPECT_EQ(w.GetClampedValue(), -1.0f);
}

// [SteeringWheel] A finger near the centre turns nothing; its jumpy angle there does not carry over.
TEST_F(ControlTest, WheelIgnoresAFingerInsideTheDeadRadius) {
    SteeringWheel& w = wheel();
    turn({0, 90, 170}, SteeringWheel::dead_radius - 5);
    EXPECT_EQ(w.GetClampedValue(), 0);
    pointer(PointerPhase::drag, around_wheel(150));
    EXPECT_NEAR(w.GetClampedValue(), -20 / 200.0f, 1e-5f) << "turned by the step outside only";
}

// [SteeringWheel] Let go, it springs back at 2000 degrees per second without overshooting, and the graphic
// turns clockwise for a positive angle.
TEST_F(ControlTest, ReleasedWheelSpringsBackToStraight) {
    SteeringWheel& w = wheel();
    turn({0, 45, 90});
    const Vec3 right = w.transform().right();
    EXPECT_NEAR(right.x, 0, 1e-4f);
    EXPECT_NEAR(right.y, -1, 1e-4f) << "a quarter turn right points the wheel's right side down";

    pointer(PointerPhase::release, around_wheel(90));
    // That frame already took 2000 / 60 degrees off the 90.
    EXPECT_NEAR(w.GetClampedValue(), (90 - 2000 / 60.0f) / 200, 1e-4f);
    h.frames(2);
    EXPECT_EQ(w.GetClampedValue(), 0) << "the last step lands on straight, not past it";
    EXPECT_NEAR(w.transform().right().x, 1, 1e-6f);
}

class SpawnTest : public ControlTest {
protected:
    SpawnTest() {
        ground();
        for (int i = 0; i < 3; ++i) {
            GameObject& t = make("Car" + std::to_string(i), {float(i) * 10, 1.2f, -30});
            t.tag = "Player";
            t.add_component<Rigidbody>().mass = physics::VehicleTuning().mass;
            t.add_component<CarController>();
            t.set_active(false);
            spawner.vehicles.push_back(&t);
        }
        GameObject& start = make("SpawnPoint", {5, 1.2f, 20});
        start.transform().set_euler({0, 90, 0});
        spawner.spawnPoint = &start;
        spawner.cam = &make("Camera", {0, 10, 0}).add_component<CarCamera>();
    }
    GameManager& gm = level();
    PlayerCarSpawner& spawner = make("Screens", {0, 0, 0}).add_component<PlayerCarSpawner>();
};

// [PlayerCarSpawner] The chosen car's copy starts on the spawn point, is the level's car and the camera's.
TEST_F(SpawnTest, SpawnedCarIsTheLevelsCarOnTheStartFollowedByTheCamera) {
    GameObject* spawned = spawner.SpawnVehicle(2);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->name, "Car2");
    EXPECT_NE(spawned, spawner.vehicles[2].get());
    EXPECT_FALSE(spawner.vehicles[2]->shown()) << "the template stays put";
    EXPECT_TRUE(spawned->shown());
    EXPECT_EQ(gm.PlayerCar.get(), spawned);
    EXPECT_EQ(spawner.cam->target.get(), spawned);
    h.advance_game(0.5);
    const Vec3 at = spawned->transform().position();
    EXPECT_LT(glm::distance(Vec2(at.x, at.z), Vec2(5, 20)), 0.1f) << "settled on the spawn point";
    EXPECT_NEAR(spawned->transform().forward().x, 1, 0.02f) << "facing along the spawn point";
    EXPECT_LT(glm::distance(spawner.cam->transform().position(), spawned->transform().position()), 12.0f);
}

// [PlayerCarSpawner] A car index that names no car spawns car 0 with an error line.
TEST_F(SpawnTest, UnknownCarIndexSpawnsCarZeroWithAnErrorLine) {
    for (int index : {3, -1}) {
        SCOPED_TRACE(index);
        h.log().lines.clear();
        GameObject* spawned = spawner.SpawnVehicle(index);
        ASSERT_NE(spawned, nullptr);
        EXPECT_EQ(spawned->name, "Car0");
        EXPECT_TRUE(
            h.log().contains("PlayerCarSpawner: no car " + std::to_string(index) + ", spawning car 0"));
        h.engine().destroy(*spawned);
        h.frame();
    }
}

/// The level's car pieces as scene data, by their scene names and fields.
constexpr const char* car_scene = R"({"objects": [
  {"id": 1, "name": "GameManager", "components": [{"type": "GameManager"}]},
  {"id": 2, "name": "Templates", "active": false, "children": [
    {"id": 3, "name": "Car0", "tag": "Player", "components": [
      {"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"mass": 1200}}, {"type": "CarController"}, {"type": "Car_Position"},
      {"type": "CarControlInput", "fields": {"accelAxis": "Vertical", "brakeAxis": "Brake",
        "steerAxis": "Horizontal", "ebrakeAxis": "Jump", "boostButton": "B", "upshiftButton": "E",
        "downshiftButton": "Q", "pitchAxis": "Pitch", "yawAxis": "Yaw", "rollAxis": "Roll",
        "steerFactor": 1.5}}]}]},
  {"id": 4, "name": "Start", "transform": {"position": [0, 1.2, 0], "rotation": [0, 45, 0]}},
  {"id": 5, "name": "Camera", "components": [{"type": "CarCamera"}]},
  {"id": 6, "name": "Screens", "components": [
    {"type": "PlayerCarSpawner", "fields": {"vehicles": [3], "spawnPoint": 4, "cam": 5}}]},
  {"id": 7, "name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
    {"id": 8, "name": "Wheel", "components": [{"type": "RectTransform"}, {"type": "Image"},
      {"type": "SteeringWheel", "fields": {"UI_Element": 8, "maximumSteeringAngle": 180,
        "wheelReleasedSpeed": 100}}]}]},
  {"id": 9, "name": "Checkpoint", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}},
    {"type": "RespawnTrigger", "fields": {"CarTag": "Player"}}]},
  {"id": 10, "name": "Gate", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}},
    {"type": "TriggerSystem", "fields": {"tagsToDetect": ["Player"], "TriggerEnterEvent": [
      {"target": 6, "component": "PlayerCarSpawner", "operation": "SetEnabled", "argument": {"bool": false}}]}}]}
]})";

TEST_F(ControlTest, SceneDataBuildsTheCarPiecesByTheirNames) {
    ASSERT_TRUE(h.load_json("Cars", car_scene)) << (h.log().lines.empty() ? "" : h.log().lines.back().text);
    auto* spawner = h.find("Screens")->get_component<PlayerCarSpawner>();
    GameObject* spawned = spawner->SpawnVehicle(0);
    ASSERT_NE(spawned, nullptr);
    const auto* in = spawned->get_component<CarControlInput>();
    EXPECT_EQ(in->rollAxis, "Roll");
    EXPECT_EQ(in->steerFactor, 1.5f);
    EXPECT_EQ(h.find("Canvas/Wheel")->get_component<SteeringWheel>()->maximumSteeringAngle, 180);
    EXPECT_EQ(GameManager::GM->PlayerCar.get(), spawned);
    EXPECT_NEAR(spawned->transform().forward().x, std::sqrt(0.5f), 1e-4f);
}

}  // namespace
}  // namespace skyramp::testing
