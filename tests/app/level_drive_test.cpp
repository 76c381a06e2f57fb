// Every level can be driven from start to finish: a scripted driver presses the pedals and steering of the
// real level scene, in each mode, and the level must end completed, never failed, in a time its stars and
// countdown were set from, staying far enough ahead of every police chase, and no bend throwing the car off
// its deck. Every car finishes the first and the hardest drive, and a drive repeats exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/scripted_level.h"
#include "level/count_down_timer.h"
#include "menu/menu_controllers.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"
#include "tests/app/shipped_level.h"
#include "tools/level_drive/chase_lead.h"

namespace skyramp::testing {
namespace {

/// The seed of the game's random draws (laser blinks, vent puffs) in the reference drive the level times
/// come from.
constexpr std::uint64_t reference_seed = 1;

struct Drive {
    int level;
    bool expert;
    int car = 0;
};

std::string drive_name(const Drive& d) {
    return "Level" + std::to_string(d.level) + (d.expert ? "Expert" : "Easy") +
           (d.car ? "Car" + std::to_string(d.car) : "");
}

void PrintTo(const Drive& d, std::ostream* os) {
    *os << drive_name(d);
}

/// What a drive ends with.
struct Outcome {
    float seconds = 0;    ///< elapsed driving time at the finish
    float countdown = 0;  ///< the time limit the driving started with
    Vec3 position{};
    Quat rotation{};
    double chase_lead = 0;          ///< least seconds ahead of a police chaser
    double longest_off_a_bend = 0;  ///< most seconds on end with no wheel on a curved piece's deck
    size_t chases = 0, chases_set_off = 0;
};

class LevelDriveTest : public ShippedLevelTest {
protected:
    static constexpr const char* claim_panel = "LevelHUD/Claim5x_Panel";
    static constexpr double longest_drive = 200;

    /// Starts the variant with its car and lets the scripted driver take it to the end of the level.
    void drive_to_the_end(const Drive& d, Outcome& out) {
        h.engine().store().set_int("CarOpen", d.car);
        h.engine().random().seed(reference_seed);
        // The start panel closes in 1 s, the 3-2-1 takes 3 s; then half a second of driving.
        ASSERT_NO_FATAL_FAILURE(start_level(d.level, d.expert, 4.5));
        ASSERT_NE(screens().countTimer.get(), nullptr);
        out.countdown = std::round(screens().countTimer->totalTime + GameManager::GM->elapsed());
        WaypointDriver& driver = drive(d.expert);
        GameObject& mode = *h.find(d.expert ? "ExpertMode" : "EasyMode");
        ChaseLead lead(mode);
        double off_a_bend = 0;
        for (int i = 0; i < longest_drive * 10 && !GameManager::levelFinished && !GameManager::Level_Failed;
             ++i) {
            h.advance_game(0.1);
            lead.sample(mode, car_position());
            off_a_bend = thrown_off_a_bend() ? off_a_bend + 0.1 : 0;
            out.longest_off_a_bend = std::max(out.longest_off_a_bend, off_a_bend);
        }
        out.chase_lead = lead.least();
        out.chases = lead.chases();
        out.chases_set_off = lead.set_off();
        out.seconds = GameManager::GM->elapsed();
        out.position = car_position();
        out.rotation = car()->transform().rotation();
        EXPECT_TRUE(GameManager::levelFinished) << "stopped at waypoint " << driver.next() << " of "
                                                << driver.waypoints.size() << " at " << where();
        EXPECT_FALSE(GameManager::Level_Failed) << failure_text() << " at waypoint " << driver.next();
    }

    /// No wheel touches, right over a curved piece: no jump is built on a bend, so the bend threw the car.
    [[nodiscard]] bool thrown_off_a_bend() {
        if (car()->get_component<CarController>()->wheels_on_ground() > 0) return false;
        physics::RayFilter filter;
        filter.ignore = body().body();
        const auto hit = h.physics().world().raycast(car_position(), {0, -1, 0}, 3, filter);
        const GameObject* under = hit ? h.physics().object_of(hit->user) : nullptr;
        return under && under->name == "Curve";
    }

    [[nodiscard]] std::string where() const {
        const Vec3 p = car_position();
        std::ostringstream out;
        out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
        return out.str();
    }

    /// The claim panel opens 2.5 s after the finish, later where closing lines are typed first.
    bool reach_claim_panel() {
        for (int i = 0; i < 120 && !h.shown(claim_panel); ++i) h.advance_real(0.1);
        return h.shown(claim_panel);
    }
};

class ReferenceDriveTest : public LevelDriveTest, public ::testing::WithParamInterface<Drive> {};

// T' is this drive's time: the stars must be won by it and not far behind it, and the countdown must leave
// room for two stars. Every police chase sets off and stays 5 s (Easy) or 3 s (Expert) behind the drive.
TEST_P(ReferenceDriveTest, CarZeroFinishesWithinTimesSetFromThisDrive) {
    const Drive d = GetParam();
    Outcome out;
    ASSERT_NO_FATAL_FAILURE(drive_to_the_end(d, out));
    ASSERT_TRUE(GameManager::levelFinished && !GameManager::Level_Failed);
    const GameManager& gm = *GameManager::GM;
    const float t = out.seconds;
    EXPECT_GE(t, 45) << "the drive is too short for a level";
    EXPECT_LE(t, 121) << "the drive is too long for a level";
    EXPECT_LE(t, gm._threeStars) << "the scripted driver misses three stars";
    EXPECT_LE(gm._threeStars, std::ceil(1.3f * t)) << "three stars are stale: far slower than the drive";
    EXPECT_LT(gm._threeStars, gm._twoStars);
    EXPECT_LE(gm._twoStars + 10, out.countdown) << "the countdown leaves no room for two stars";
    EXPECT_EQ(out.chases_set_off, out.chases) << "a police chase of the level never set off";
    EXPECT_LE(out.longest_off_a_bend, 0.25) << "seconds a bend threw the car off its deck";
    if (out.chases > 0) {
        EXPECT_GE(out.chase_lead, d.expert ? 3 : 5) << "seconds ahead of the police";
    }
    EXPECT_TRUE(reach_claim_panel()) << "the claim panel opens after the finish";
    const char* unlocked_key = d.expert ? "LevelsUnlockedExpert" : "LevelsUnlockedEasy";
    EXPECT_EQ(h.engine().store().get_int(unlocked_key, 1), std::min(d.level + 1, 10))
        << "the next level of the mode opens";
}

class LastLevelTest : public LevelDriveTest, public ::testing::WithParamInterface<Drive> {};

// The last level, once won, offers Expert after Easy and congratulates after Expert, and its next button
// leads back to the main menu.
TEST_P(LastLevelTest, EndsWithItsPromptAndTheMainMenu) {
    const Drive d = GetParam();
    // A player reaches the level from the menu: its splash and consent are behind them.
    MenuControllers::onceOpened = true;
    h.engine().store().set_int("showConsent", 1);
    Outcome out;
    ASSERT_NO_FATAL_FAILURE(drive_to_the_end(d, out));
    ASSERT_TRUE(reach_claim_panel());
    ASSERT_TRUE(h.click("LevelHUD/Claim5x_Panel/Panel/ClaimUI/Btn_NoThanks"));
    h.frame();
    EXPECT_EQ(h.shown("LevelHUD/Level_Complete/Panel/ExpertPrompt"), !d.expert);
    EXPECT_EQ(h.shown("LevelHUD/Level_Complete/Panel/CompletePrompt"), d.expert);
    ASSERT_TRUE(h.click("LevelHUD/Level_Complete/Panel/Btn_Next"));
    for (int i = 0; i < 100 && h.engine().scenes().active_name() != "Menu"; ++i) h.advance_real(0.1);
    EXPECT_EQ(h.engine().scenes().active_name(), "Menu");
    h.advance_real(1);
    EXPECT_TRUE(h.shown("MenuCanvas/MainMenu")) << "the menu opens on its main screen";
}

INSTANTIATE_TEST_SUITE_P(Modes, LastLevelTest, ::testing::Values(Drive{10, false}, Drive{10, true}),
                         [](const auto& info) { return drive_name(info.param); });

std::vector<Drive> every_variant() {
    std::vector<Drive> drives;
    for (int n = 1; n <= 10; ++n)
        for (bool expert : {false, true})
#ifdef SKYRAMP_DRIVE_ONE_MODE_PER_LEVEL
            // The sanitizer build affords one drive per level: the modes take turns.
            if (expert == (n % 2 == 0))
#endif
                drives.push_back({n, expert});
    return drives;
}

INSTANTIATE_TEST_SUITE_P(Levels, ReferenceDriveTest, ::testing::ValuesIn(every_variant()),
                         [](const auto& info) { return drive_name(info.param); });

class EveryCarDriveTest : public LevelDriveTest, public ::testing::WithParamInterface<Drive> {};

TEST_P(EveryCarDriveTest, CarFinishesTheLevel) {
    Outcome out;
    ASSERT_NO_FATAL_FAILURE(drive_to_the_end(GetParam(), out));
}

#ifndef SKYRAMP_DRIVE_ONE_MODE_PER_LEVEL
std::vector<Drive> every_car() {
    std::vector<Drive> drives;
    for (int car = 1; car < 8; ++car) {
        drives.push_back({3, false, car});
        drives.push_back({10, true, car});
    }
    return drives;
}

// Car 0 drives these in the reference table.
INSTANTIATE_TEST_SUITE_P(Cars, EveryCarDriveTest, ::testing::ValuesIn(every_car()),
                         [](const auto& info) { return drive_name(info.param); });
#else
// The sanitizer build leaves the other cars to the plain build.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EveryCarDriveTest);
#endif

/// A whole drive of a variant with car 0 on a host of its own, from the start button as a player starts it.
Outcome drive_on_a_new_host(const Drive& d) {
    Harness host;
    if (auto list = read_build_list(std::string(SKYRAMP_SOURCE_DIR) + "/scenes"))
        host.engine().scenes().set_build_list(list->scenes);
    host.engine().random().seed(reference_seed);
    Outcome out;
    EXPECT_NE(start_scripted_level(host, d.level, d.expert), nullptr);
    for (int i = 0; i < 2000 && GameManager::GM && !GameManager::levelFinished && !GameManager::Level_Failed;
         ++i)
        host.advance_game(0.1);
    EXPECT_TRUE(GameManager::levelFinished);
    if (GameManager::GM && GameManager::GM->PlayerCar) {
        out.seconds = GameManager::GM->elapsed();
        out.position = GameManager::GM->PlayerCar->transform().position();
        out.rotation = GameManager::GM->PlayerCar->transform().rotation();
    }
    return out;
}

// The same drive, on a second host, ends at the same time and in the same place: nothing in the level, the
// physics or the driver depends on more than the frames (a route with laser holds, the most sensitive).
TEST_F(LevelDriveTest, SecondDriveRepeatsTheFirstExactly) {
    const Drive d{4, true};
    const Outcome first = drive_on_a_new_host(d);
    const Outcome second = drive_on_a_new_host(d);
    EXPECT_GT(first.seconds, 0);
    EXPECT_EQ(second.seconds, first.seconds);
    EXPECT_EQ(second.position, first.position);
    EXPECT_EQ(second.rotation, first.rotation);
}

}  // namespace
}  // namespace skyramp::testing
