// Small animators and the flashing light: Shoot_, ParticlesControllers, Rotate_Obj, tazo_rotate and Player.
#include <gmock/gmock.h>

#include <set>

#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/input.h"
#include "platform/anim/ui_open_close.h"
#include "tests/world/world_fixture.h"
#include "world/anim_delay.h"
#include "world/particles_controllers.h"
#include "world/play_sound.h"
#include "world/player.h"
#include "world/rotate_obj.h"
#include "world/shoot.h"
#include "world/tazo_rotate.h"

namespace skyramp::testing {
namespace {

// [Shoot_] Ten toggles 0.15 s apart from 1.5 s after the show, ending hidden; a new show starts again.
TEST_F(WorldTest, ShootFlashesTenTimesFromOneAndAHalfSecondsAfterItsShow) {
    h.set_frame_seconds(0.05);
    GameObject& bar = make("Light Bar", {0, 0, 0});
    GameObject& lights = make("Strobes", {0, 0, 0}, &bar);
    lights.set_active(false);
    bar.set_active(false);
    bar.add_component<Shoot_>().Lights_Obj = &lights;
    for (int show = 0; show < 2; ++show) {
        bar.set_active(true);
        std::vector<int> toggles;
        bool on = lights.active_self();
        for (int frame = 1; frame <= 80; ++frame) {
            h.frame();
            if (lights.active_self() != on) toggles.push_back(frame);
            on = lights.active_self();
        }
        // Frames of 0.05 s: 1.5 s is frame 30, then every 3 frames.
        EXPECT_EQ(toggles, (std::vector<int>{30, 33, 36, 39, 42, 45, 48, 51, 54, 57}));
        EXPECT_FALSE(lights.active_self()) << "ends hidden";
        bar.set_active(false);
    }
}

// [ParticlesControllers] Off 3-7 whole seconds, every value seen, then on for exactly 5 s with the animation.
TEST_F(WorldTest, ParticlesControllersOffThreeToSevenOnExactlyFive) {
    h.set_frame_seconds(0.05);
    h.engine().random().seed(3);
    GameObject& vent = make("Vent", {0, 0, 0});
    GameObject& steam = make("Steam", {0, 0, 0}, &vent);
    steam.set_active(false);
    auto& lid = make("Lid", {0, 0, 0}, &vent).add_component<Animator>();
    vent.set_active(false);
    auto& pc = vent.add_component<ParticlesControllers>();
    pc.obj = &steam;
    pc.animator = &lid;
    vent.set_active(true);
    std::set<int> off;
    bool shown = false;
    int frames = 0;
    for (int i = 0; i < 20 * 600; ++i) {
        h.frame();
        ++frames;
        // The speed is the scene's until the first show.
        if (!off.empty()) {
            EXPECT_EQ(lid.speed, steam.active_self() ? 1.0f : 0.0f);
        }
        if (steam.active_self() == shown) continue;
        if (shown) {
            EXPECT_EQ(frames, 100) << "on for exactly 5 s";
        } else {
            EXPECT_EQ(frames % 20, 0);
            off.insert(frames / 20);
        }
        shown = !shown;
        frames = 0;
    }
    EXPECT_EQ(off, (std::set<int>{3, 4, 5, 6, 7}));
}

// [Rotate_Obj] Two flagged axes form one tween: half-way at 2.5 s, both targets at 5 s, the third untouched.
TEST_F(WorldTest, RotateObjTurnsTwoAxesTogether) {
    GameObject& g = make("Gate", {0, 0, 0});
    g.set_active(false);
    g.transform().set_local_euler({0, 0, 10});
    auto& r = g.add_component<Rotate_Obj>();
    r.rotateX = true;
    r.Rotate_Xvalue = 40;
    r.rotateY = true;
    r.Rotate_Yvalue = -120;
    g.set_active(true);
    h.advance_game(2.5);
    Vec3 e = g.transform().local_euler();
    EXPECT_NEAR(e.x, 20, 0.5);
    EXPECT_NEAR(std::remainder(e.y, 360.0f), -60, 0.5);
    EXPECT_NEAR(e.z, 10, 0.5);
    h.advance_game(2.6);
    e = g.transform().local_euler();
    EXPECT_NEAR(e.x, 40, 0.01);
    EXPECT_NEAR(std::remainder(e.y, 360.0f), -120, 0.01);
    EXPECT_NEAR(e.z, 10, 0.01);
}

// [tazo_rotate] 90 degrees per second about its own y: a quarter turn per second, none while paused.
TEST_F(WorldTest, TazoRotateTurnsAQuarterPerSecond) {
    GameObject& g = make("Prop", {0, 0, 0});
    g.add_component<tazo_rotate>().rotate_y = 90;
    h.advance_game(1);
    const Vec3 f = g.transform().forward();
    EXPECT_NEAR(std::abs(f.x), 1, 1e-3);
    EXPECT_NEAR(f.z, 0, 1e-3);
    h.engine().time().set_time_scale(0);
    h.advance_real(3);
    EXPECT_NEAR(g.transform().forward().z, 0, 1e-3);
    h.engine().time().set_time_scale(1);
    h.advance_game(1);
    EXPECT_NEAR(g.transform().forward().z, -1, 1e-3);
}

// [Player] Still without input; "Vertical" 1 moves it 10 units per second along its forward axis.
TEST_F(WorldTest, PlayerMovesTenUnitsPerSecondOnVertical) {
    GameObject& g = make("Dolly", {0, 0, 0});
    g.add_component<Player>();
    h.advance_game(1);
    EXPECT_EQ(g.transform().position(), Vec3(0, 0, 0));
    h.engine().input().set_axis_source("Vertical", "test", 1);
    h.advance_game(1);
    EXPECT_NEAR(g.transform().position().z, 10, 0.05);
    h.engine().input().set_axis_source("Vertical", "test", 0);
    h.engine().input().set_axis_source("Horizontal", "test", 1);
    h.advance_game(1.5);
    EXPECT_NEAR(std::abs(g.transform().forward().x), 1, 1e-3) << "60 degrees per second";
}

// [playSound] The object's audio source plays from its start 0.4 s of game time after each show.
TEST_F(WorldTest, PlaySoundPlaysFourTenthsOfASecondAfterTheShow) {
    GameObject& g = make("Siren", {0, 0, 0});
    g.set_active(false);
    auto& source = g.add_component<AudioSource>();
    source.clip = "siren";
    source.playOnAwake = false;
    g.add_component<playSound>();
    for (int show = 0; show < 2; ++show) {
        g.set_active(true);
        h.advance_game(0.35);
        EXPECT_FALSE(source.is_playing());
        h.advance_game(0.1);
        EXPECT_TRUE(source.is_playing());
        g.set_active(false);
    }
}

// [AnimDelay] StartAnim plays the panel's open-or-close after `delay`; called while hidden, it waits for the
// show (the engine rule for operations that start a timed sequence), then still waits its delay.
TEST_F(WorldTest, AnimDelayTogglesThePanelAfterItsDelayEvenWhenStartedHidden) {
    GameObject& g = make("Tip Panel", {0, 0, 0});
    auto& panel = g.add_component<UiOpenClose>();
    panel.realTime = false;
    auto& delay = g.add_component<AnimDelay>();
    delay.delay = 1;
    delay.StartAnim();
    h.advance_game(0.9);
    EXPECT_FALSE(panel.is_open());
    h.advance_game(0.2);
    EXPECT_TRUE(panel.is_open());
    g.set_active(false);
    delay.StartAnim();
    h.advance_game(5);
    EXPECT_TRUE(panel.is_open()) << "held while hidden";
    g.set_active(true);
    h.advance_game(0.9);
    EXPECT_TRUE(panel.is_open());
    h.advance_game(0.2);
    EXPECT_FALSE(panel.is_open());
}

}  // namespace
}  // namespace skyramp::testing
