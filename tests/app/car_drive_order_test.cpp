// The eight shipped cars on the scripted drive of a shipped level: a dearer car is never slower to the
// finish.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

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

TEST_F(CarDriveOrderTest, ADearerCarIsNeverSlowerToTheFinishOfLevelTwo) {
    std::vector<float> times;
    for (int car = 0; car < car_count; ++car) {
        times.push_back(drive_time(2, car));
        ASSERT_GT(times.back(), 0) << "car " << car << " did not finish level 2: " << failure_text();
    }
    for (int car = 0; car < car_count; ++car) std::printf("car %d: %.2f s\n", car, times[car]);
    for (int car = 1; car < car_count; ++car)
        EXPECT_LE(times[car], times[car - 1] + noise_seconds)
            << "car " << car << " took " << times[car] << " s, car " << car - 1 << " " << times[car - 1]
            << " s";
}

}  // namespace
}  // namespace skyramp::testing
