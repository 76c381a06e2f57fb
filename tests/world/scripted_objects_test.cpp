// Objects that act on a clock or on being shown: timed events, visibility changes, the won flag, traffic,
// fireworks and the ending celebration. All waits are game time.
#include <gmock/gmock.h>

#include "platform/audio/audio.h"
#include "tests/world/world_fixture.h"
#include "world/auto_object.h"
#include "world/car_spawner.h"
#include "world/ending_shashka.h"
#include "world/fire_works.h"
#include "world/timed_event.h"
#include "world/wait_to_win.h"

namespace skyramp::testing {
namespace {

// [TimedEvent] Fires once, waitTime after being shown; a pause holds the wait, a hide throws it away.
TEST_F(WorldTest, TimedEventFiresOnceAfterItsWaitFromTheLatestShow) {
    GameObject& g = make("Timer", {0, 0, 0});
    g.set_active(false);
    auto& timed = g.add_component<TimedEvent>();
    timed.waitTime = 2;
    int fired = 0;
    timed.triggerEvent.add_listener([&] { ++fired; });
    g.set_active(true);
    h.advance_game(1.5);
    g.set_active(false);
    g.set_active(true);
    h.advance_game(1.9);
    EXPECT_EQ(fired, 0) << "the first wait was dropped with the hide";
    h.engine().time().set_time_scale(0);
    h.advance_real(5);
    EXPECT_EQ(fired, 0) << "paused";
    h.engine().time().set_time_scale(1);
    h.advance_game(0.15);
    EXPECT_EQ(fired, 1);
    h.advance_game(5);
    EXPECT_EQ(fired, 1);
}

class AutoObjectTest : public WorldTest {
protected:
    AutoObject& auto_object(float time) {
        GameObject& g = make("Auto", {0, 0, 0});
        g.set_active(false);
        auto& a = g.add_component<AutoObject>();
        a.Time = time;
        a.Smoke = &smoke;
        a.Object = &object;
        return a;
    }
    GameObject& smoke = make("Smoke", {0, 0, 0});
    GameObject& object = make("Object", {0, 0, 0});
};

// [AutoObject] After Time, Smoke and Object are shown when Active or DeActivate is set, hidden otherwise.
TEST_F(AutoObjectTest, ChangesVisibilityAfterItsTime) {
    const struct {
        bool active, deactivate, shown_before, shown_after;
    } rows[] = {
        {false, false, true, false},
        {false, true, false, true},
        {true, false, false, true},
        {true, true, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "Active " << row.active << ", DeActivate " << row.deactivate);
        smoke.set_active(row.shown_before);
        object.set_active(row.shown_before);
        AutoObject& a = auto_object(1);
        a.Active = row.active;
        a.DeActivate = row.deactivate;
        a.game_object().set_active(true);
        h.advance_game(0.9);
        EXPECT_EQ(smoke.shown(), row.shown_before);
        h.advance_game(0.2);
        EXPECT_EQ(smoke.shown(), row.shown_after);
        EXPECT_EQ(object.shown(), row.shown_after);
        h.engine().destroy(a.game_object());
        h.frame();
    }
}

// [AutoObject] Hiding itself after the change also drops a win wait still running.
TEST_F(AutoObjectTest, DeactivateThisHidesItselfAndStopsTheWinWait) {
    AutoObject& a = auto_object(1);
    a.Smoke = nullptr;
    a.Deactivate_This = true;
    a.Check_Win = true;
    a.Time_ToWin = 2;
    a.game_object().set_active(true);
    h.advance_game(3);
    EXPECT_FALSE(a.game_object().active_self());
    EXPECT_FALSE(object.shown());
    EXPECT_FALSE(GameManager::Level_Complete);
}

// [AutoObject, WaitToWin] The won flag after the wait: AutoObject only while the level runs, WaitToWin
// always.
TEST_F(AutoObjectTest, WinWaitsRaiseTheWonFlag) {
    const struct {
        const char* name;
        bool wait_to_win, game_over, raised;
    } rows[] = {
        {"AutoObject while driving", false, false, true},
        {"AutoObject after the end", false, true, false},
        {"WaitToWin after the end", true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        GameManager::Level_Complete = false;
        GameManager::GameOver = row.game_over;
        GameObject* g;
        if (row.wait_to_win) {
            g = &make("Winner", {0, 0, 0});
            g->add_component<WaitToWin>();
        } else {
            AutoObject& a = auto_object(10);
            a.Check_Win = true;
            a.Time_ToWin = WaitToWin::wait_seconds;
            g = &a.game_object();
            g->set_active(true);
        }
        h.advance_game(WaitToWin::wait_seconds - 0.1);
        EXPECT_FALSE(GameManager::Level_Complete);
        h.advance_game(0.2);
        EXPECT_EQ(GameManager::Level_Complete, row.raised);
        h.engine().destroy(*g);
        h.frame();
    }
}

class CarSpawnerTest : public WorldTest {
protected:
    CarSpawnerTest() {
        GameObject& lane = make("Lane", {100, 0, 0});
        lane.transform().set_euler({0, 90, 0});
        GameObject& g = make("Spawner", {0, 0, 0});
        g.set_active(false);
        spawner = &g.add_component<CarSpawner>();
        for (const char* name : {"Truck", "Van", "Bus"}) {
            GameObject& t = make(name, {0, 1, float(spawner->Cars.size()) * 5}, &lane);
            t.set_active(false);
            spawner->Cars.push_back(&t);
        }
        g.set_active(true);
    }
    /// How many of each template's copies are out, in template order.
    std::vector<size_t> out() { return {copies("Truck").size(), copies("Van").size(), copies("Bus").size()}; }
    CarSpawner* spawner = nullptr;
};

// [CarSpawner] Three templates come out 0, 1, 2, 0, ... one every 8 s, none while paused, each at its
// template's pose.
TEST_F(CarSpawnerTest, SpawnsTheTemplatesInTurnEveryEightSeconds) {
    using ::testing::ElementsAre;
    EXPECT_THAT(out(), ElementsAre(1, 0, 0)) << "the first at once";
    h.advance_game(7.9);
    EXPECT_THAT(out(), ElementsAre(1, 0, 0));
    h.advance_game(0.2);
    EXPECT_THAT(out(), ElementsAre(1, 1, 0));
    h.engine().time().set_time_scale(0);
    h.advance_real(30);
    EXPECT_THAT(out(), ElementsAre(1, 1, 0)) << "paused";
    h.engine().time().set_time_scale(1);
    h.advance_game(16);
    EXPECT_THAT(out(), ElementsAre(2, 1, 1));

    const GameObject& bus = *spawner->Cars[2];
    const GameObject& copy = *copies("Bus").front();
    EXPECT_LT(glm::distance(copy.transform().position(), bus.transform().position()), 1e-4f);
    EXPECT_GT(glm::dot(copy.transform().forward(), bus.transform().forward()), 0.9999f);
}

// [CarSpawner] A spawner shown again goes on with the next template; spawned copies stay.
TEST_F(CarSpawnerTest, KeepsItsPlaceAcrossHideAndShow) {
    h.advance_game(8.1);
    spawner->game_object().set_active(false);
    h.advance_game(20);
    EXPECT_THAT(out(), ::testing::ElementsAre(1, 1, 0));
    spawner->game_object().set_active(true);
    EXPECT_THAT(out(), ::testing::ElementsAre(1, 1, 1));
}

TEST_F(WorldTest, CarSpawnerWithoutTemplatesSpawnsNothingAndStops) {
    const size_t roots = h.engine().scenes().active().roots().size();
    make("Spawner", {0, 0, 0}).add_component<CarSpawner>();
    h.advance_game(20);
    EXPECT_EQ(h.engine().scenes().active().roots().size(), roots + 1);
    EXPECT_THAT(h.engine().sequences().names(), ::testing::Not(::testing::Contains("CarSpawner")));
}

// [FireWorks] One copy of the effect at the component's world pose, on its first frame only.
TEST_F(WorldTest, FireWorksSpawnOnceWhereTheyStand) {
    GameObject& effect = make("Sparks", {0, 0, 0});
    effect.set_active(false);
    GameObject& stand = make("Stand", {10, 2, 0});
    stand.transform().set_euler({0, 90, 0});
    GameObject& g = make("Launcher", {0, 3, 4}, &stand);
    g.add_component<FireWorks>().objToInstantiate = &effect;
    h.frames(5);
    const auto out = copies("Sparks");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_LT(glm::distance(out[0]->transform().position(), g.transform().position()), 1e-4f);
    EXPECT_GT(glm::dot(out[0]->transform().forward(), g.transform().forward()), 0.9999f);
}

class EndingTest : public WorldTest {
protected:
    EndingTest() {
        ending.set_active(false);
        own = &ending.add_component<AudioSource>();
        own->clip = "coin";
        auto& shashka = ending.add_component<EndingShashka>();
        for (int i = 0; i < 3; ++i) {
            GameObject& car = make("Model" + std::to_string(i), {0, 0, 0}, &ending);
            car.set_active(false);
            shashka.cars.push_back(&car);
        }
        cue = &make("CompleteSound", {0, 0, 0}).add_component<AudioSource>();
        cue->clip = "coin";
        cue->playOnAwake = false;
        shashka.OnCompleteSound = cue;
    }
    [[nodiscard]] std::vector<bool> models_shown() {
        std::vector<bool> out;
        for (int i = 0; i < 3; ++i) out.push_back(h.shown("EndingShashka/Model" + std::to_string(i)));
        return out;
    }
    GameManager& gm = level();
    GameObject& ending = make("EndingShashka", {0, 0, 0});
    AudioSource* own = nullptr;
    AudioSource* cue = nullptr;
};

// [EndingShashka] The chosen car's model shows; the own sound waits for the completion sound, once.
TEST_F(EndingTest, ShowsTheChosenCarAndStartsItsSoundOnTheCueOnce) {
    gm.vehicleIndex = 1;
    ending.set_active(true);
    EXPECT_THAT(models_shown(), ::testing::ElementsAre(false, true, false));
    EXPECT_FALSE(own->enabled()) << "silent until the cue";
    h.frames(3);
    EXPECT_FALSE(own->enabled());

    cue->Play();
    h.frame();
    EXPECT_TRUE(own->enabled());
    EXPECT_TRUE(own->is_playing());

    own->set_enabled(false);  // as the complete screen does
    cue->Play();
    h.frames(2);
    EXPECT_FALSE(own->enabled()) << "at most once";
}

// [EndingShashka] A car without a model shows none; the sound still waits for its cue.
TEST_F(EndingTest, CarWithoutAModelShowsNoneAndStillKeepsTheCue) {
    gm.vehicleIndex = 7;
    ending.set_active(true);
    EXPECT_THAT(models_shown(), ::testing::ElementsAre(false, false, false));
    EXPECT_FALSE(own->enabled());
    cue->Play();
    h.frame();
    EXPECT_TRUE(own->is_playing());
}

}  // namespace
}  // namespace skyramp::testing
