// The program's own float trigonometry (platform/core/float_trig.cpp): as exact as the C library's, by the
// C standard at zeros and infinities, and the one the shared libraries (Bullet) call.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/core/random.h"

namespace skyramp {
namespace {

/// How many floats lie between two (0 for the same, or for two NaNs).
std::int64_t ulps_apart(float a, float b) {
    // Two NaNs count as equal whatever their bits. A NaN against a number goes on to the bit
    // distance, which is never 0, so the mismatch shows.
    if (std::isnan(a) && std::isnan(b)) return 0;
    // Maps a float's bits to an integer that rises with its value, so neighbouring floats differ
    // by 1. Negative floats have bits that grow as the value falls, hence the subtraction: -0.0
    // has the bits of INT32_MIN and maps to 0, the same as +0.0, and the next float below it maps
    // to -1. The 64-bit result keeps the difference of two far ends from overflowing.
    const auto ordered = [](float f) {
        std::int32_t i;
        std::memcpy(&i, &f, sizeof i);
        return i < 0 ? std::int64_t{INT32_MIN} - i : std::int64_t{i};
    };
    const std::int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// The reference takes a double, so the float input is widened exactly and its result is rounded to
// float only once, at the comparison.
struct OneArgument {
    const char* name;
    float (*ours)(float);
    double (*reference)(double);
    float lo, hi;  ///< the inputs swept
};

TEST(FloatTrig, EachResultIsWithinOneFloatOfTheDoublePrecisionOne) {
    const auto sin = [](float x) { return sinf(x); };
    const auto cos = [](float x) { return cosf(x); };
    const auto sin_d = [](double x) { return std::sin(x); };
    const auto cos_d = [](double x) { return std::cos(x); };
    // The ranges follow each function's shape: "far out" exercises the reduction of large angles,
    // tan stops at 1.5, short of its pole near 1.5708, and asin and acos keep to their domain of
    // -1 to 1.
    const OneArgument functions[] = {
        {"sin", sin, sin_d, -20, 20},
        {"sin far out", sin, sin_d, -3e5f, 3e5f},
        {"sin near 0", sin, sin_d, -1e-3f, 1e-3f},
        {"cos", cos, cos_d, -20, 20},
        {"cos far out", cos, cos_d, -3e5f, 3e5f},
        {"tan", [](float x) { return tanf(x); }, [](double x) { return std::tan(x); }, -1.5f, 1.5f},
        {"atan", [](float x) { return atanf(x); }, [](double x) { return std::atan(x); }, -50, 50},
        {"asin", [](float x) { return asinf(x); }, [](double x) { return std::asin(x); }, -1, 1},
        {"acos", [](float x) { return acosf(x); }, [](double x) { return std::acos(x); }, -1, 1},
    };
    Random random;
    // A fixed seed gives the same inputs on each run, so a reported worst input can be reproduced.
    random.seed(7);
    for (const OneArgument& f : functions) {
        // Keeping the worst case yields one message per function, with the input that misses by
        // most, instead of one for each bad sample.
        std::int64_t worst = 0;
        float worst_at = 0;
        for (int i = 0; i < 200000; ++i) {
            const float x = random.uniform(f.lo, f.hi);
            const std::int64_t apart = ulps_apart(f.ours(x), static_cast<float>(f.reference(x)));
            if (apart > worst) worst = apart, worst_at = x;
        }
        EXPECT_LE(worst, 1) << f.name << " at " << worst_at;
    }
}

TEST(FloatTrig, Atan2IsWithinOneFloatInEveryQuadrant) {
    Random random;
    random.seed(11);
    for (int i = 0; i < 400000; ++i) {
        const float y = random.uniform(-100, 100), x = random.uniform(-100, 100);
        // The ASSERT stops at the first miss, so a broken quadrant does not fill the log with up
        // to 400000 failures.
        ASSERT_LE(ulps_apart(atan2f(y, x), static_cast<float>(std::atan2(double{y}, double{x}))), 1)
            << y << ", " << x;
    }
}

TEST(FloatTrig, ZerosInfinitiesAndNaNAreAsTheCStandardHasThem) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // Rounded to float here, because the results are compared with zero tolerance further down.
    const float pi = static_cast<float>(M_PI);
    struct Case {
        const char* what;
        float got, expected;
    };
    // The signs of zeros matter in many rows: atan2(+0, -0) is pi and atan2(-0, +0) is -0, since
    // the sign of x chooses between 0 and pi and the sign of y carries over to the result.
    const Case cases[] = {
        {"sin(-0)", sinf(-0.0f), -0.0f},
        {"tan(-0)", tanf(-0.0f), -0.0f},
        {"atan(-0)", atanf(-0.0f), -0.0f},
        {"asin(-0)", asinf(-0.0f), -0.0f},
        {"cos(0)", cosf(0.0f), 1.0f},
        {"sin(inf)", sinf(inf), nan},
        {"cos(-inf)", cosf(-inf), nan},
        {"sin(nan)", sinf(nan), nan},
        {"asin(1.5)", asinf(1.5f), nan},
        {"acos(-1)", acosf(-1.0f), pi},
        {"acos(1)", acosf(1.0f), 0.0f},
        {"atan(-inf)", atanf(-inf), -pi / 2},
        {"atan2(+0, -0)", atan2f(0.0f, -0.0f), pi},
        {"atan2(-0, -0)", atan2f(-0.0f, -0.0f), -pi},
        {"atan2(-0, +0)", atan2f(-0.0f, 0.0f), -0.0f},
        {"atan2(-0, -1)", atan2f(-0.0f, -1.0f), -pi},
        {"atan2(1, 0)", atan2f(1.0f, 0.0f), pi / 2},
        {"atan2(-1, -0)", atan2f(-1.0f, -0.0f), -pi / 2},
        {"atan2(inf, -inf)", atan2f(inf, -inf), static_cast<float>(3 * M_PI / 4)},
        {"atan2(-inf, inf)", atan2f(-inf, inf), -pi / 4},
        {"atan2(1, -inf)", atan2f(1.0f, -inf), pi},
        {"atan2(-1, inf)", atan2f(-1.0f, inf), -0.0f},
        {"atan2(-inf, 5)", atan2f(-inf, 5.0f), -pi / 2},
        {"atan2(nan, 1)", atan2f(nan, 1.0f), nan},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ulps_apart(c.got, c.expected), 0) << c.what << " = " << c.got;
        // A NaN's sign means nothing.
        if (!std::isnan(c.expected)) {
            // ulps_apart() sees -0.0 and +0.0 as the same, so a lost sign on a zero is caught only
            // here.
            EXPECT_EQ(std::signbit(c.got), std::signbit(c.expected)) << c.what;
        }
    }
    float s = 0, co = 0;
    sincosf(2.5f, &s, &co);
    // Exact equality is asked for: code that calls sincosf must get the very values of the
    // separate calls.
    EXPECT_EQ(s, sinf(2.5f));
    EXPECT_EQ(co, cosf(2.5f));
    // Huge angles are far from exact, and still a sine.
    for (float x : {3e8f, -1e20f, 3.4e38f}) EXPECT_LE(std::abs(sinf(x)), 1.0f) << x;
}

TEST(FloatTrig, SharedLibrariesFindTheProgramsOwn) {
    // Bullet calls these by name from its shared libraries: they must find the program's, not the C
    // library's, or the physics would step by the C library's rounding.
    const std::vector<std::pair<const char*, void*>> names = {
        {"sinf", reinterpret_cast<void*>(&sinf)},       {"cosf", reinterpret_cast<void*>(&cosf)},
        {"sincosf", reinterpret_cast<void*>(&sincosf)}, {"atan2f", reinterpret_cast<void*>(&atan2f)},
        {"asinf", reinterpret_cast<void*>(&asinf)},     {"acosf", reinterpret_cast<void*>(&acosf)},
    };
    // RTLD_DEFAULT searches the program first and then its libraries, in load order. The addresses
    // match only if the program exports these functions in its dynamic symbol table; otherwise the
    // search would go on to the C library's.
    for (const auto& [name, ours] : names) EXPECT_EQ(dlsym(RTLD_DEFAULT, name), ours) << name;
}

}  // namespace
}  // namespace skyramp
