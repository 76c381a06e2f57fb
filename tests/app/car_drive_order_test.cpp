// The eight shipped cars on the scripted drive of a shipped level: a dearer car is never slower to the
// finish.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include <string>

#include "tests/app/shipped_level.h"

namespace skyramp::testing {
namespace {

constexpr int car_count = 8;
// The scripted driver holds the same speeds with every car, so gains come out of corners, braking and
// launches; two physics steps are the noise of where the finish trigger is met.
constexpr float noise_seconds = 0.04f;

class CarDriveOrderTest : public ShippedLevelTest {
protected:
    /// Seconds on the level clock from the start of the driving to the finish with car `car`; -1 if it
    /// failed.
    float drive_time(int level, int car) {
        h.engine().store().set_int("CarOpen", car);
        start_level(level);
        if (::testing::Test::HasFatalFailure()) return -1;
        drive();
        run_to_the_end(150, 0.05);
        if (!GameManager::levelFinished || GameManager::Level_Failed) return -1;
        return GameManager::GM->elapsed();
    }
};

// Level 3: the drive of level 2 waits for its laser gate and its fire gate, which says nothing of the car.
TEST_F(CarDriveOrderTest, ADearerCarIsNeverSlowerToTheFinishOfLevelThree) {
    std::vector<float> times;
    for (int car = 0; car < car_count; ++car) {
        times.push_back(drive_time(3, car));
        ASSERT_GT(times.back(), 0) << "car " << car << " did not finish level 3: " << failure_text();
    }
    for (int car = 0; car < car_count; ++car) std::printf("car %d: %.2f s\n", car, times[car]);
    for (int car = 1; car < car_count; ++car)
        EXPECT_LE(times[car], times[car - 1] + noise_seconds)
            << "car " << car << " took " << times[car] << " s, car " << car - 1 << " " << times[car - 1]
            << " s";
}

// The prefab's Rigidbody is the chassis: its mass is what the car weighs, so a heavier body is slower off the
// line with the same engine.
TEST_F(CarDriveOrderTest, TheShippedCarWeighsWhatItsRigidbodySays) {
    const auto speed_after_launch = [&](float mass) {
        const std::string scene = R"({"objects": [
          {"name": "Ground", "components": [{"type": "BoxCollider", "fields": {"size": [400, 2, 400], "center": [0, -1, 0]}}]},
          {"name": "Car", "prefab": "car0", "transform": {"position": [0, 1.2, 0]}, "overrides": [
            {"path": "", "components": [{"type": "Rigidbody", "fields": {"mass": )" +
                                  std::to_string(mass) + R"(}}]}]}]})";
        EXPECT_TRUE(h.load_json("Weighbridge", scene));
        h.advance_game(1);
        h.engine().input().set_axis_source("Vertical", "test", 1);
        h.advance_game(2);
        h.engine().input().set_axis_source("Vertical", "test", 0);
        return glm::length(h.find("Car")->get_component<Rigidbody>()->velocity());
    };
    const float shipped = speed_after_launch(1200), doubled = speed_after_launch(2400);
    EXPECT_GT(shipped, 10);
    EXPECT_LT(doubled, shipped * 0.75f) << "the Rigidbody's mass did not reach the chassis";
}

}  // namespace
}  // namespace skyramp::testing
