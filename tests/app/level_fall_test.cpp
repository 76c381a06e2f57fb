// Leaving the track ends well on every shipped level and mode: a car dropped beside the route either comes
// to rest on something it can drive on or fails the level soon, and never falls for ever. A car that stops
// in a police chase is caught, and the failure screen says so; a car waiting at the start is left alone.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tests/app/shipped_level.h"
#include "world/police_trigger.h"

namespace skyramp::testing {
namespace {

struct Variant {
    int level;
    bool expert;
};

std::string variant_name(const Variant& v) {
    return "Level" + std::to_string(v.level) + (v.expert ? "Expert" : "Easy");
}

void PrintTo(const Variant& v, std::ostream* os) {
    *os << variant_name(v);
}

std::vector<Variant> every_variant() {
    std::vector<Variant> out;
    for (int n = 1; n <= 10; ++n)
        for (bool expert : {false, true}) out.push_back({n, expert});
    return out;
}

constexpr double step = 0.1;
constexpr double fail_within = 10;    // game seconds a drop may take to settle or fail
constexpr int samples = 5;            // points along the route
constexpr float beside = 12;          // metres from the route: past the deck and its rails
constexpr float rest_speed = 0.3f;    // m/s below which the car counts as standing
constexpr double wait_at_start = 40;  // game seconds: several cars of any traffic have come by

class LevelFallTest : public ShippedLevelTest, public ::testing::WithParamInterface<Variant> {
protected:
    enum class Drop { failed, landed, still_moving };

    void start() {
        h.engine().random().seed(1);
        ASSERT_NO_FATAL_FAILURE(start_level(GetParam().level, GetParam().expert));
        route_ = drive(GetParam().expert).waypoints;
        drive(GetParam().expert).set_enabled(false);
        ASSERT_GE(route_.size(), 4u) << "no route to drop beside";
    }

    /// Puts the car at rest `side` metres right of the route at waypoint `k`, facing along it, and runs
    /// until the level fails, the car has stood still for a second, or the time is up.
    Drop drop_beside(size_t k, float side) {
        const Vec3 along = route_[k + 1] - route_[k];
        const Vec3 ahead = glm::normalize(Vec3(along.x, 0, along.z));
        const Vec3 right(ahead.z, 0, -ahead.x);
        const float yaw = glm::degrees(std::atan2(ahead.x, ahead.z));
        body().teleport(route_[k] + right * side + Vec3(0, 1, 0), quat_from_euler(Vec3(0, yaw, 0)));
        body().set_velocity(Vec3(0));
        body().set_angular_velocity(Vec3(0));
        double still = 0;
        for (double t = 0; t < fail_within; t += step) {
            h.advance_game(step);
            if (GameManager::Level_Failed) return Drop::failed;
            still = glm::length(body().velocity()) < rest_speed ? still + step : 0;
            if (still >= 1) return Drop::landed;
        }
        return Drop::still_moving;
    }

    std::vector<Vec3> route_;
};

TEST_P(LevelFallTest, CarDroppedBesideTheRouteLandsOrFails) {
    ASSERT_NO_FATAL_FAILURE(start());
    const size_t last = route_.size() - 2;
    int failed = 0, landed = 0;
    for (int s = 0; s < samples; ++s) {
        const size_t k = 1 + (last - 1) * s / (samples - 1);
        for (float side : {-beside, beside}) {
            SCOPED_TRACE("waypoint " + std::to_string(k) + (side < 0 ? " left" : " right"));
            const Drop drop = drop_beside(k, side);
            EXPECT_NE(drop, Drop::still_moving)
                << "neither failed nor at rest after " << fail_within << " s, at y " << car_position().y;
            landed += drop == Drop::landed;
            if (drop == Drop::failed) {
                ++failed;
                EXPECT_THAT(failure_text(), ::testing::Not(::testing::IsEmpty()));
                ASSERT_NO_FATAL_FAILURE(start());
            }
        }
    }
    // The decks stand high over the fail zones: beside them, drops do fall into one.
    EXPECT_GT(failed, 0) << "all " << landed << " drops landed";
}

// A player may wait at the start (reading a tip, watching the clock): nothing that moves on the level,
// oncoming traffic above all, knocks the standing car off its place.
TEST_P(LevelFallTest, CarWaitingAtTheStartStaysWhereItStands) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Vec3 start = car_position();
    for (double t = 0; t < wait_at_start && !GameManager::Level_Failed; t += step) h.advance_game(step);
    EXPECT_FALSE(GameManager::Level_Failed) << failure_text();
    EXPECT_LT(glm::distance(car_position(), start), 0.5f) << "pushed from its place";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelFallTest, ::testing::ValuesIn(every_variant()),
                         [](const auto& info) { return variant_name(info.param); });

class PoliceCatchTest : public ShippedLevelTest, public ::testing::WithParamInterface<Variant> {
protected:
    /// The police cars of the mode that wait, hidden, for the chase to start.
    std::vector<GameObject*> hidden_police(bool expert) {
        std::vector<GameObject*> out;
        GameObject* root = h.find(expert ? "ExpertMode" : "EasyMode");
        for (PoliceTrigger* p : root->get_components_in_children<PoliceTrigger>())
            if (!p->game_object().shown()) out.push_back(&p->game_object());
        return out;
    }

    std::set<std::string> causes(bool expert) {
        std::set<std::string> out;
        GameObject* root = h.find(expert ? "ExpertMode" : "EasyMode");
        for (PoliceTrigger* p : root->get_components_in_children<PoliceTrigger>())
            out.insert(p->Causes.begin(), p->Causes.end());
        return out;
    }
};

// The driver takes the car to the start of the chase and then stands on the brakes.
TEST_P(PoliceCatchTest, DriverThatBrakesIsCaughtWithOneOfTheCauses) {
    const Variant v = GetParam();
    h.engine().random().seed(1);
    ASSERT_NO_FATAL_FAILURE(start_level(v.level, v.expert));
    const std::vector<GameObject*> chasers = hidden_police(v.expert);
    ASSERT_FALSE(chasers.empty()) << "no police car waits for a chase";
    WaypointDriver& driver = drive(v.expert);
    const auto chase_started = [&] {
        return std::ranges::any_of(chasers, [](const GameObject* c) { return c->shown(); });
    };
    for (double t = 0; t < 150 && !chase_started() && !GameManager::Level_Failed; t += step)
        h.advance_game(step);
    ASSERT_TRUE(chase_started()) << "the chase never started";
    ASSERT_FALSE(GameManager::Level_Failed) << failure_text();
    driver.set_enabled(false);
    // Brakes down to a stop, then stands there rather than backing away.
    for (double t = 0; t < 30 && !GameManager::Level_Failed; t += step) {
        const float forward = glm::dot(body().velocity(), car()->transform().forward());
        h.engine().input().set_axis_source(driver.accelAxis, "test brake", forward > 0.5f ? -1.0f : 0.0f);
        h.advance_game(step);
    }
    ASSERT_TRUE(GameManager::Level_Failed) << "the police never caught the stopped car";
    EXPECT_FALSE(GameManager::levelFinished);
    h.advance_real(2);
    EXPECT_THAT(causes(v.expert), ::testing::Contains(failure_text()));
}

INSTANTIATE_TEST_SUITE_P(ChaseLevels, PoliceCatchTest,
                         ::testing::Values(Variant{3, false}, Variant{6, false}, Variant{6, true},
                                           Variant{10, true}),
                         [](const auto& info) { return variant_name(info.param); });

}  // namespace
}  // namespace skyramp::testing
