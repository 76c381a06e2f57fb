// Hazards and destructibles: the laser's random cycle, fires and their report, the kill counter's events and
// the exploding truck. Random draws come from the engine's seeded source; all waits are game time.
#include <gmock/gmock.h>

#include <set>

#include "platform/physics/rigidbody.h"
#include "platform/view/particle_system.h"
#include "tests/world/world_fixture.h"
#include "world/blade_cutter.h"
#include "world/fire_collision.h"
#include "world/item_on_dead.h"
#include "world/lasers.h"
#include "world/particles_controllers.h"
#include "world/shoot.h"
#include "world/truck_explode.h"
#include "world/water_collision.h"

namespace skyramp::testing {
namespace {

/// Lengths in seconds of the beam's lit and dark stretches, in order, sampled every 0.05 s.
std::vector<double> beam_runs(Harness& h, GameObject& beam, double seconds) {
    std::vector<double> runs;
    bool lit = beam.active_self();
    int frames = 0;
    for (int i = 0; i < seconds / 0.05; ++i) {
        h.frame();
        ++frames;
        if (beam.active_self() == lit) continue;
        runs.push_back(frames * 0.05);
        lit = !lit;
        frames = 0;
    }
    return runs;
}

class LasersTest : public WorldTest {
protected:
    std::vector<double> timeline(std::uint64_t seed, double seconds) {
        h.set_frame_seconds(0.05);
        h.engine().random().seed(seed);
        GameObject& gate = make("Laser Gate", {0, 0, 0});
        GameObject& beam = make("Beam", {0, 0, 0}, &gate);
        gate.set_active(false);
        gate.add_component<Lasers>()._Laser = &beam;
        gate.set_active(true);
        auto runs = beam_runs(h, beam, seconds);
        h.engine().destroy(gate);
        h.frame();
        return runs;
    }
};

// [Lasers] Every cycle: 5-7 blinks of 0.15 s phases, 4-7 s dark, 8-9 s lit; over many cycles every value
// shows.
TEST_F(LasersTest, CyclesStayInTheirRangesAndReachEveryValue) {
    const auto runs = timeline(11, 1500);
    std::multiset<int> blinks, dark, lit;
    // The first run is the cycle's opening 0.15 s on the scene's lit beam; then off/on pairs.
    size_t i = 1;
    while (i + 1 < runs.size()) {
        int n = 0;
        while (i + 1 < runs.size() && runs[i] < 1 && runs[i + 1] < 1) {
            EXPECT_NEAR(runs[i], 0.15, 1e-6);
            EXPECT_NEAR(runs[i + 1], 0.15, 1e-6);
            ++n;
            i += 2;
        }
        if (i + 1 >= runs.size()) break;
        blinks.insert(n);
        // The last blink's lit half ends in the dark phase; the lit phase runs on into the next cycle's 0.15
        // s.
        dark.insert(static_cast<int>(std::lround(runs[i])));
        lit.insert(static_cast<int>(std::lround(runs[i + 1] - 0.15)));
        EXPECT_NEAR(runs[i], std::round(runs[i]), 1e-6);
        EXPECT_NEAR(runs[i + 1] - 0.15, std::round(runs[i + 1] - 0.15), 1e-6);
        i += 2;
    }
    ASSERT_GT(blinks.size(), 60u) << "many cycles";
    EXPECT_EQ(std::set<int>(blinks.begin(), blinks.end()), (std::set<int>{5, 6, 7}));
    EXPECT_EQ(std::set<int>(dark.begin(), dark.end()), (std::set<int>{4, 5, 6, 7}));
    EXPECT_EQ(std::set<int>(lit.begin(), lit.end()), (std::set<int>{8, 9}));
}

TEST_F(LasersTest, TheSameSeedGivesTheSameTimeline) {
    const auto first = timeline(5, 200);
    EXPECT_EQ(timeline(5, 200), first);
    EXPECT_NE(timeline(6, 200), first);
}

struct FireCase {
    int health;
    int hits_to_die;
};

class FireHealthTest : public WorldTest, public ::testing::WithParamInterface<FireCase> {};

// [FireCollision] Dies on the hit that takes health to 0 or below; later hits change nothing; one report.
TEST_P(FireHealthTest, DiesOnceAndReportsOnceAfterItsWait) {
    const FireCase c = GetParam();
    GameObject& g = make("Fire", {0, 0, 0});
    g.add_component<BoxCollider>();
    auto& flames = g.add_component<ParticleSystem>();
    auto& smoke = make("Smoke", {0, 0, 0}, &g).add_component<ParticleSystem>();
    auto& fire = g.add_component<FireCollision>();
    fire.health = c.health;
    int reports = 0;
    g.add_component<ItemOnDead>().ThisItem.add_listener([&] { ++reports; });
    for (int i = 1; i < c.hits_to_die; ++i) fire.Damage();
    EXPECT_FALSE(fire.isDead);
    fire.Damage();
    ASSERT_TRUE(fire.isDead);
    const int health = fire.health;
    EXPECT_FALSE(g.get_component<BoxCollider>()->enabled()) << "water no longer hits it";
    EXPECT_FALSE(flames.looping);
    EXPECT_FALSE(smoke.looping) << "child systems finish their cycle too";
    for (int i = 0; i < 5; ++i) fire.Damage();
    EXPECT_EQ(fire.health, health);
    h.advance_game(1.9);
    EXPECT_EQ(reports, 0);
    h.advance_game(0.2);
    EXPECT_EQ(reports, 1);
    h.advance_game(5);
    EXPECT_EQ(reports, 1);
}

INSTANTIATE_TEST_SUITE_P(Health, FireHealthTest,
                         ::testing::Values(FireCase{1, 1}, FireCase{0, 1}, FireCase{-5, 1},
                                           FireCase{100, 100}));

// [FireCollision] A fire that dies hidden reports at its next show, its wait held while hidden.
TEST_F(WorldTest, AFireThatDiesHiddenReportsAfterItsNextShow) {
    GameObject& g = make("Fire", {0, 0, 0});
    auto& fire = g.add_component<FireCollision>();
    fire.health = 1;
    int reports = 0;
    g.add_component<ItemOnDead>().ThisItem.add_listener([&] { ++reports; });
    fire.Damage();
    h.advance_game(1);
    g.set_active(false);
    h.advance_game(10);
    EXPECT_EQ(reports, 0);
    g.set_active(true);
    h.advance_game(0.9);
    EXPECT_EQ(reports, 0);
    h.advance_game(0.2);
    EXPECT_EQ(reports, 1);
}

// [FireCollision] A dead fire's flames finish the cycle they are in, then stop; the live particles fade out.
TEST_F(WorldTest, DeadFlamesFinishTheirCycleAndStop) {
    GameObject& g = make("Fire", {0, 0, 0});
    auto& flames = g.add_component<ParticleSystem>();
    flames.duration = 1.5f;
    flames.lifetime = 0.5f;
    auto& fire = g.add_component<FireCollision>();
    fire.health = 1;
    h.advance_game(2);  // half a second into the second cycle
    fire.Damage();
    h.advance_game(0.9);
    EXPECT_TRUE(flames.is_playing()) << "the running cycle goes on";
    h.advance_game(0.2);
    EXPECT_FALSE(flames.is_playing());
    EXPECT_TRUE(flames.is_alive()) << "its last particles still burn";
    h.advance_game(0.6);
    EXPECT_FALSE(flames.is_alive());
}

// Empty references make a component skip the step that needs them: nothing is logged, nothing breaks, and
// the rest of its work goes on (a truck with no body or objects still runs its countdowns to the end).
TEST_F(WorldTest, EmptyReferencesSkipTheirSteps) {
    GameObject& g = make("Bare", {0, 0, 0});
    g.set_active(false);
    g.add_component<Lasers>();
    g.add_component<Shoot_>();
    g.add_component<ParticlesControllers>();
    auto& truck = g.add_component<TruckExplode>();
    truck.TimeToWait = 1;
    g.add_component<bladeCutter>();
    g.set_active(true);
    const size_t lines = h.log().lines.size();
    h.advance_game(30);
    EXPECT_EQ(truck.countdowns(), 0u);
    EXPECT_EQ(h.log().lines.size(), lines);
}

class KillCounterTest : public WorldTest {
protected:
    ItemOnDead& item(bool scores, int items_num = 0) {
        auto& i = make("Item", {0, 0, 0}).add_component<ItemOnDead>();
        i.increamentScore = scores;
        i.Items_Num = items_num;
        return i;
    }
};

// [ItemOnDead] Ten scoring items and a target of 10: only the tenth fires AllItem, and only once.
TEST_F(KillCounterTest, OnlyTheTenthOfTenFiresAllItem) {
    GameManager& gm = level();
    gm.levelEnemies = 10;
    h.frame();
    std::vector<int> all(10, 0);
    std::vector<ItemOnDead*> items;
    for (int k = 0; k < 10; ++k) {
        items.push_back(&item(true));
        items.back()->AllItem.add_listener([&all, k] { ++all[k]; });
    }
    for (auto* i : items) i->ItemDone();
    items.back()->ItemDone();
    EXPECT_EQ(gm.enemiesDefeated, 11);
    EXPECT_EQ(all, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

// [ItemOnDead] NoOfItems fires once the counter is at or past Items_Num, reached through other items or a
// jump.
TEST_F(KillCounterTest, ItemsNumReachedThroughOtherItemsOrAJump) {
    GameManager& gm = level();
    gm.levelEnemies = 99;
    h.frame();
    ItemOnDead& watcher = item(false, 3);
    int count = 0, done = 0;
    watcher.NoOfItems.add_listener([&] { ++count; });
    watcher.ThisItem.add_listener([&] { ++done; });
    item(true).ItemDone();
    watcher.ItemDone();
    EXPECT_EQ(count, 0);
    gm.Score(3);  // 1 -> 4: past 3 without ever standing on it
    watcher.ItemDone();
    watcher.ItemDone();
    EXPECT_EQ(count, 1);
    EXPECT_EQ(done, 3);
}

TEST_F(KillCounterTest, WithoutALevelControllerOnlyThisItemFires) {
    ItemOnDead& i = item(true);
    int fired = 0, other = 0;
    i.ThisItem.add_listener([&] { ++fired; });
    i.AllItem.add_listener([&] { ++other; });
    i.NoOfItems.add_listener([&] { ++other; });
    i.ItemDone();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(other, 0);
}

class TruckTest : public WorldTest {
protected:
    TruckExplode& truck(Vec3 euler) {
        GameObject& g = make("Truck", {0, 20, 0});
        g.set_active(false);
        g.transform().set_local_euler(euler);
        g.add_component<BoxCollider>().size = {2, 2, 6};
        auto& body = g.add_component<Rigidbody>();
        body.isKinematic = true;
        body.useGravity = false;
        body.mass = 3000;
        auto& t = g.add_component<TruckExplode>();
        t.TimeToWait = 1;
        t.ExplosionObj = &blast;
        t.Fire = &fire;
        t.ObjectsToActivate = {&ramp};
        t.ObjectsToDeactivate = {&cargo};
        g.set_active(true);
        return t;
    }
    GameObject& blast = hidden("Blast");
    GameObject& fire = hidden("Fire");
    GameObject& ramp = hidden("Ramp");
    GameObject& cargo = make("Cargo", {0, 0, 0});
    GameObject& hidden(const std::string& name) {
        GameObject& g = make(name, {0, 0, 0});
        g.set_active(false);
        return g;
    }
};

// [TruckExplode] At TimeToWait: dynamic, 7 m/s along its own up and (7, 0, 7) rad/s; fire +2 s, lists +5 s.
TEST_F(TruckTest, ExplodesOnTimeAlongItsOwnUp) {
    for (const Vec3 euler : {Vec3(0, 0, 0), Vec3(0, 0, 90)}) {
        TruckExplode& t = truck(euler);
        auto& body = *t.game_object().get_component<Rigidbody>();
        h.advance_game(0.98);
        EXPECT_FALSE(blast.shown());
        EXPECT_TRUE(body.isKinematic);
        h.advance_game(0.02);
        ASSERT_TRUE(blast.shown());
        EXPECT_FALSE(body.isKinematic);
        const Vec3 up = t.transform().up() * 7.0f;
        EXPECT_NEAR(body.velocity().x, up.x, 1e-3);
        EXPECT_NEAR(body.velocity().y, up.y, 1e-3);
        EXPECT_NEAR(body.angular_velocity().x, 7, 1e-3);
        EXPECT_NEAR(body.angular_velocity().z, 7, 1e-3);
        h.advance_game(1.98);
        EXPECT_FALSE(fire.shown());
        h.advance_game(0.04);
        EXPECT_TRUE(fire.shown());
        EXPECT_TRUE(cargo.shown());
        h.advance_game(3);
        EXPECT_TRUE(ramp.shown());
        EXPECT_FALSE(cargo.shown());
        h.engine().destroy(t.game_object());
        for (GameObject* g : {&blast, &fire, &ramp}) g->set_active(false);
        cargo.set_active(true);
        h.frame();
    }
}

// [TruckExplode] Paused, nothing moves on; hidden during its countdown, it goes on at the next show.
TEST_F(TruckTest, PausedFrozenAndHiddenHeld) {
    TruckExplode& t = truck({0, 0, 0});
    h.advance_game(0.5);
    t.game_object().set_active(false);
    h.advance_game(5);
    EXPECT_FALSE(blast.shown());
    t.game_object().set_active(true);
    h.advance_game(0.52);
    ASSERT_TRUE(blast.shown());
    h.engine().time().set_time_scale(0);
    const Vec3 at = t.transform().position();
    h.advance_real(10);
    EXPECT_EQ(t.transform().position(), at);
    EXPECT_FALSE(fire.shown());
    h.engine().time().set_time_scale(1);
    h.advance_game(0.5);
    EXPECT_GT(t.transform().position().y, at.y + 2) << "thrown up";
    h.advance_game(1.6);
    EXPECT_TRUE(fire.shown());
}

// [TruckExplode] A second StartBeep during a countdown starts a second, independent explosion.
TEST_F(TruckTest, ASecondStartBeepStartsASecondCountdown) {
    TruckExplode& t = truck({0, 0, 0});
    h.advance_game(0.5);
    t.StartBeep();
    EXPECT_EQ(t.countdowns(), 2u);
    h.advance_game(5.6);
    EXPECT_EQ(t.countdowns(), 1u);
    h.advance_game(0.6);
    EXPECT_EQ(t.countdowns(), 0u);
}

class SprayTest : public WorldTest, public ::testing::WithParamInterface<int> {};

// [WaterCollision] A spray of many particles costs one point per physics step: a fire of health 100 goes out
// 2 s after the water first reaches it, whatever the frame rate.
TEST_P(SprayTest, AFireOfHealthHundredGoesOutAfterTwoSecondsOfSpray) {
    h.set_frame_seconds(1.0 / GetParam());
    GameObject& g = make("Fire", {0, 1, 6});
    g.add_component<BoxCollider>().size = {2, 2, 2};
    g.add_component<ParticleSystem>();
    auto& fire = g.add_component<FireCollision>();
    GameObject& nozzle = make("Nozzle", {0, 1, 0});
    nozzle.set_active(false);
    auto& water = nozzle.add_component<ParticleSystem>();
    water.rate = 1000;  // 20 particles a step
    water.speed = 20;
    water.spread = 3;
    water.lifetime = 1;
    water.collisions = true;
    nozzle.add_component<WaterCollision>();
    nozzle.set_active(true);
    double first_hit = -1;
    int most_in_a_step = 0;
    const Ticks step = Time::fixed_step_ticks;
    while (!fire.isDead && h.engine().time().game_time() < 5) {
        const int before = fire.health;
        const Ticks start = h.engine().time().game_ticks();
        h.frame();
        const Ticks steps = (h.engine().time().game_ticks() / step) - (start / step);
        if (fire.health < before && first_hit < 0) first_hit = h.engine().time().game_time();
        if (steps > 0)
            most_in_a_step = std::max(most_in_a_step, static_cast<int>((before - fire.health) / steps));
    }
    ASSERT_TRUE(fire.isDead);
    EXPECT_EQ(most_in_a_step, 1) << "one point per step, however many particles hit";
    EXPECT_NEAR(h.engine().time().game_time() - first_hit, 1.98, 1.0 / GetParam() + 1e-6);
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, SprayTest, ::testing::Values(30, 144));

class BladeTest : public WorldTest {
protected:
    BladeTest() {
        blade.tag = "Blade";
        blade.add_component<BoxCollider>().size = {6, 1, 6};
        sparks.set_active(false);
        blade.add_component<bladeCutter>().particlesSpark = &sparks;
    }
    /// A dynamic box dropped onto the blade, resting on it after a second.
    GameObject& drop(const std::string& name, const std::string& tag, float x) {
        GameObject& g = make(name, {x, 1.5f, 0});
        g.tag = tag;
        g.add_component<BoxCollider>();
        g.add_component<Rigidbody>();
        h.advance_game(1);
        return g;
    }
    void lift(GameObject& g) {
        g.get_component<Rigidbody>()->teleport({g.transform().position().x, 20, 0}, Quat(1, 0, 0, 0));
        h.advance_game(0.1);
    }
    [[nodiscard]] int lines(const std::string& text) {
        return static_cast<int>(std::count_if(h.log().lines.begin(), h.log().lines.end(),
                                              [&](const auto& l) { return l.text == text; }));
    }
    GameObject& blade = make("Blade", {0, 0, 0});
    GameObject& sparks = make("Sparks", {0, 0, 0});
};

// [bladeCutter] Every contact is logged; "Player" shows the sparks at the contact until it leaves.
TEST_F(BladeTest, PlayerContactShowsSparksAtTheContactUntilItLeaves) {
    GameObject& car = drop("Car", "Player", 1);
    EXPECT_EQ(lines("Collided with Car"), 1);
    EXPECT_EQ(lines("Collided"), 1);
    ASSERT_TRUE(sparks.shown());
    EXPECT_NEAR(sparks.transform().position().y, 0.5, 0.1) << "on the blade's top face";
    EXPECT_NEAR(sparks.transform().position().x, 1, 0.6);
    lift(car);
    EXPECT_FALSE(sparks.shown());
}

// [bladeCutter] Other tags only log; a contact ending with one leaves the sparks as they are.
TEST_F(BladeTest, OtherTagsOnlyLogAndTheirLeavingChangesNothing) {
    GameObject& van = drop("Van", "Traffic", -1.5f);
    EXPECT_EQ(lines("Collided with Van"), 1);
    EXPECT_EQ(lines("Collided"), 0);
    EXPECT_FALSE(sparks.shown());
    drop("Car", "Player", 1.5f);
    ASSERT_TRUE(sparks.shown());
    lift(van);
    EXPECT_TRUE(sparks.shown());
    drop("Lower", "player", 0);
    EXPECT_EQ(lines("Collided with Lower"), 1);
    EXPECT_EQ(lines("Collided"), 1) << "the tag must be exactly \"Player\"";
}

}  // namespace
}  // namespace skyramp::testing
