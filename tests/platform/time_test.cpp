// Frame clocks: tick conversion, the fixed-step accumulator over long runs, the game-step cap.
#include <gtest/gtest.h>

#include "platform/core/time.h"

namespace skyramp {
namespace {

struct FixedStepCase {
    int fps;
    int slow_down;  ///< the time scale is 1 / slow_down
};

class FixedStepTest : public ::testing::TestWithParam<FixedStepCase> {};

// Compares the running total with an integer formula on each frame, so an error shows on the frame
// where it first appears. At 60 fps the formula gives 0 steps after one frame, 1 after two and 5
// after six.
TEST_P(FixedStepTest, AccumulatorOwesExactlyTheStepsOfTheGameTimePassed) {
    const auto [fps, slow_down] = GetParam();
    Time time;
    time.set_time_scale(1.0 / slow_down);
    std::int64_t steps = 0;
    const std::int64_t frames = std::int64_t{fps} * 3600;  // one hour of play
    for (std::int64_t k = 1; k <= frames; ++k) {
        const int owed = time.begin_frame(1.0 / fps);
        steps += owed;
        // 50 steps per second of game time: after k frames, floor(k * 50 / (fps * slow_down)) steps
        const std::int64_t expected = k * 50 / (fps * slow_down);
        // Stop at the first mismatch, since the total would probably stay wrong and flood the log;
        // the longest case has 864,000 frames.
        if (steps != expected) {
            ADD_FAILURE() << "frame " << k << ": " << steps << " fixed steps, expected " << expected;
            return;
        }
        // Here a frame and a fixed step have the same length, as at 50 fps, or at 25 fps with half
        // scale. Rounding must not yield a frame with no step followed by one with two.
        if (fps * slow_down == 50) {
            ASSERT_EQ(owed, 1) << "frame " << k;
        }
    }
    // Exact equality after an hour: the tick sums may not drift at all. At half scale the game
    // clock holds 1800 s and the real clock 3600 s.
    EXPECT_EQ(time.game_ticks(), frames * ticks_per_second / (fps * slow_down));
    EXPECT_EQ(time.real_ticks(), frames * ticks_per_second / fps);
}

INSTANTIATE_TEST_SUITE_P(Rates, FixedStepTest,
                         ::testing::Values(FixedStepCase{60, 1}, FixedStepCase{30, 1}, FixedStepCase{50, 1},
                                           FixedStepCase{144, 1}, FixedStepCase{25, 2}, FixedStepCase{60, 2},
                                           FixedStepCase{240, 1}),
                         [](const auto& info) {
                             return std::to_string(info.param.fps) + "fps_scale_1_over_" +
                                    std::to_string(info.param.slow_down);
                         });

TEST(TimeTest, TimeScaleZeroHoldsGameTimeAndOwesNoSteps) {
    Time time;
    time.set_time_scale(0);
    // 600 frames of 1/60 s make the 10 real seconds checked below.
    for (int k = 0; k < 600; ++k) EXPECT_EQ(time.begin_frame(1.0 / 60), 0);
    EXPECT_EQ(time.game_ticks(), 0);
    EXPECT_EQ(time.delta(), 0.0);
    EXPECT_EQ(time.real_ticks(), 10 * ticks_per_second);
}

TEST(TimeTest, LongFrameIsCappedAndItsStepsAreOwedInFull) {
    Time time;
    EXPECT_EQ(time.begin_frame(2.0), 16) << "1/3 s of game time holds 16 whole fixed steps";
    EXPECT_EQ(time.game_ticks(), ticks_per_second / 3);
    // Two capped frames hold 2/3 s, or 33.3 fixed steps. 33 are due in total and 16 were already
    // handed out, which leaves 17.
    EXPECT_EQ(time.begin_frame(2.0), 17) << "the remainder carries into the next frame";
    EXPECT_DOUBLE_EQ(time.delta(), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(time.real_delta(), 2.0);
}

TEST(TimeTest, TicksRoundToTheNearestAndClampAbsurdLengths) {
    EXPECT_EQ(to_ticks(0.3), ticks_per_second * 3 / 10);
    EXPECT_EQ(to_ticks(1.0 / 144), ticks_per_second / 144);
    EXPECT_EQ(to_ticks(-0.02), -ticks_per_second / 50);
    // Lengths beyond 1e9 seconds clamp to that limit in both directions. Converting an
    // out-of-range double to an integer is undefined in C++, so the clamp has to come before the
    // conversion.
    EXPECT_EQ(to_ticks(1e300), to_ticks(1e9));
    EXPECT_EQ(to_ticks(-1e300), -to_ticks(1e9));
    EXPECT_GT(to_ticks(1e9), 0);
    EXPECT_DOUBLE_EQ(to_seconds(to_ticks(2.3)), 2.3);
}

}  // namespace
}  // namespace skyramp
