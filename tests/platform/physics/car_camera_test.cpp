// The follow camera stays above the scenery and keeps the car in view: after the car falls beside the track
// of a shipped level (upright or on its roof) and when it stops at the foot of a slope that rises behind it.
#include <gtest/gtest.h>

#include "app/build_list.h"
#include "app/game_components.h"
#include "level/game_manager.h"
#include "platform/physics/car_camera.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/engine_fixture.h"

namespace skyramp::testing {
namespace {

struct Drop {
    const char* name;
    const char* scene;  ///< "2": the shipped level; otherwise a scene of tests/data/scenes
    Vec3 position;      ///< where the car is let go
    Vec3 euler;         ///< its rotation, degrees
    Vec3 velocity{0};   ///< m/s at the moment it is let go
};

void PrintTo(const Drop& d, std::ostream* os) {
    *os << d.name;
}

class CarCameraTest : public EngineTest, public ::testing::WithParamInterface<Drop> {
protected:
    CarCameraTest() {
        register_game_components(ComponentRegistry::global());
        if (auto list = read_build_list(std::string(SKYRAMP_SOURCE_DIR) + "/scenes"))
            h.engine().scenes().set_build_list(list->scenes);
        h.engine().scenes().add_source(
            std::make_shared<FolderSceneSource>(std::string(SKYRAMP_SOURCE_DIR) + "/tests/data/scenes"));
    }

    /// The player's car of the started level, or the shipped car 0 followed by the scene's camera.
    GameObject* car_in(const std::string& scene) {
        if (!h.load(scene)) return nullptr;
        if (scene == "2") {
            h.engine().store().set_int("TutorialDone", 1);
            h.advance_game(1);
            // Level 2 opens with its cutscene; skipping it hands the view to the car's camera.
            if (!h.click("Skip/Btn_Skip")) return nullptr;
            h.advance_game(1.5);
            return GameManager::GM ? GameManager::GM->PlayerCar.get() : nullptr;
        }
        GameObject* car = h.engine().instantiate_prefab("car0");
        if (auto* cam = h.engine().find_component<CarCamera>(); cam && car) {
            cam->target = car;
            cam->Initialize();
        }
        return car;
    }

    /// Height of the topmost scenery surface at a point's x and z.
    float surface_below(Vec3 p) {
        auto hit = h.physics().world().raycast(Vec3(p.x, 200, p.z), Vec3(0, -1, 0), 400,
                                               {physics::all_layers, car_body_, false});
        return hit ? hit->point.y : -1e9f;
    }

    physics::BodyId car_body_;
};

TEST_P(CarCameraTest, CameraStaysAboveTheSceneryAndBehindAndAboveTheCar) {
    const Drop d = GetParam();
    GameObject* car = car_in(d.scene);
    ASSERT_NE(car, nullptr);
    auto* cam = h.engine().find_component<CarCamera>();
    ASSERT_NE(cam, nullptr);
    ASSERT_EQ(cam->target.get(), car);
    auto* body = car->get_component<Rigidbody>();
    ASSERT_NE(body, nullptr);
    car_body_ = body->body();
    body->teleport(d.position, quat_from_euler(d.euler));
    body->set_velocity(d.velocity);
    body->set_angular_velocity(Vec3(0));
    for (int frame = 1; frame <= 5 * 60; ++frame) {
        h.frame();
        const Vec3 eye = cam->transform().position();
        const Vec3 at = car->transform().position();
        SCOPED_TRACE("frame " + std::to_string(frame) + ", camera at " + std::to_string(eye.x) + " " +
                     std::to_string(eye.y) + " " + std::to_string(eye.z) + ", car at " +
                     std::to_string(at.y));
        ASSERT_GT(eye.y, surface_below(eye) + 0.3f) << "the camera is above the scenery under it";
        ASSERT_GT(eye.y, at.y) << "the camera looks down on the car";
        ASSERT_GT(glm::dot(cam->transform().forward(), glm::normalize(at - eye)), 0.7f)
            << "the car is in front of the camera";
    }
    EXPECT_LT(car->transform().position().y, 2.0f) << "the car came to rest on the ground";
}

INSTANTIATE_TEST_SUITE_P(
    Drops, CarCameraTest,
    ::testing::Values(Drop{"BesideTheTrackOfLevel2", "2", {-25, 6, 40}, {0, 0, 0}},
                      Drop{"OnItsRoofBesideTheTrackOfLevel2", "2", {-25, 6, 40}, {0, 0, 180}},
                      Drop{"FallsOffTheTrackEdgeOfLevel2", "2", {-6.5f, 11, 30}, {0, 0, 0}, {-3, 0, 4}},
                      Drop{"AtTheFootOfASlopeRisingBehindIt", "camera_slope", {0, 1.5f, 2}, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skyramp::testing
