// The follow camera's sense of speed: its view widens with the car's speed, never narrows as the car
// speeds up, and stays within its bound, on a shipped level driven by its scripted driver.

#include <gtest/gtest.h>

#include "platform/physics/car_camera.h"
#include "platform/view/camera.h"
#include "tests/app/shipped_level.h"

namespace skyramp::testing {
namespace {

TEST(SpeedWidening, RisesWithSpeedFromNoneToFullAndNoFurther) {
    EXPECT_EQ(speed_widening(0, 40), 0);
    EXPECT_EQ(speed_widening(40, 40), 1);
    EXPECT_EQ(speed_widening(90, 40), 1);
    EXPECT_EQ(speed_widening(-5, 40), 0) << "reversing counts as its speed only through its length";
    EXPECT_EQ(speed_widening(20, 0), 0) << "no speed for full widening: no widening";
    float last = 0;
    for (float v = 0; v <= 50; v += 0.5f) {
        const float w = speed_widening(v, 40);
        EXPECT_GE(w, last) << v << " m/s";
        EXPECT_LE(w, 1);
        last = w;
    }
}

class CameraWidening : public ShippedLevelTest {};

TEST_F(CameraWidening, TheViewWidensOnTheStraightAndStaysWithinItsBound) {
    start_level(2);
    GameObject* holder = h.find("Main Camera");
    ASSERT_NE(holder, nullptr);
    const auto* rig = holder->get_component<CarCamera>();
    const auto* camera = holder->get_component<Camera>();
    ASSERT_TRUE(rig && camera);
    const float base = camera->fieldOfView;
    drive();
    float widest = base;
    for (int i = 0; i < 60; ++i) {
        h.advance_game(0.1);
        EXPECT_GE(camera->fieldOfView, base - 1e-3f);
        EXPECT_LE(camera->fieldOfView, base + rig->fovAtSpeed + 1e-3f);
        widest = std::max(widest, camera->fieldOfView);
    }
    const float speed = glm::length(body().velocity());
    ASSERT_GT(speed, 10) << "the driver is on its way";
    EXPECT_GT(widest, base + 0.3f * rig->fovAtSpeed) << "at " << speed << " m/s";
}

}  // namespace
}  // namespace skyramp::testing
