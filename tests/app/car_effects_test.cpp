// The player's car of a shipped level throws off its effects when a player would see them: smoke and
// skid marks while it slides, streaks at high speed, dust when it lands from the air, sparks and a camera
// shake when it is stopped hard, a flame while it boosts; and none of them while it simply drives. Its
// blob shadow follows it and shows how high it is.

#include <gtest/gtest.h>

#include "level/car_effects.h"
#include "platform/view/camera.h"
#include "platform/view/ground_marks.h"
#include "platform/view/particle_system.h"
#include "tests/app/shipped_level.h"

namespace skyramp::testing {
namespace {

class CarEffectsTest : public ShippedLevelTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        h.engine().store().set_int("CarOpen", GetParam());
        start_level(9);
        effects_ = car()->get_component<CarEffects>();
        ASSERT_NE(effects_, nullptr) << "the car prefab carries its effects";
    }
    ParticleSystem& system(const char* name) {
        GameObject* holder = car()->find_child(name);
        EXPECT_NE(holder, nullptr) << name;
        return *holder->get_component<ParticleSystem>();
    }
    /// Drives the straight at the start with the scripted driver until the car is up to speed.
    void get_going() {
        drive();
        h.advance_game(3);
        ASSERT_GT(glm::length(body().velocity()), 12) << "the car is on its way";
    }

    [[nodiscard]] std::vector<render::Decal> marks() const {
        std::vector<render::Decal> marks, shadows;
        effects_->ground_marks()->draw(marks, shadows);
        return marks;
    }
    [[nodiscard]] Camera& main_camera() {
        return *h.engine().find_with_tag("MainCamera")->get_component<Camera>();
    }

    CarEffects* effects_ = nullptr;
};

TEST_P(CarEffectsTest, StraightDrivingShowsNoSmokeAndASlideShowsSmokeAndMarks) {
    get_going();
    EXPECT_FALSE(effects_->smoking());
    EXPECT_FALSE(system("TyreSmokeL").is_alive());
    EXPECT_FALSE(system("SpeedLines").is_playing()) << "the driver's pace is no top speed";
    EXPECT_TRUE(marks().empty());
    // Thrown sideways on the deck: the tyres scrub across it.
    body().set_velocity(body().velocity() + car()->transform().right() * 9.0f);
    h.advance_game(0.1);
    EXPECT_TRUE(effects_->smoking());
    for (const char* name : {"TyreSmokeL", "TyreSmokeR"}) {
        EXPECT_TRUE(system(name).is_playing()) << name;
        EXPECT_FALSE(system(name).particles().empty()) << name;
    }
    // The rear tyres leave marks on the deck behind and under the car, flat on it.
    const std::vector<render::Decal> laid = marks();
    ASSERT_GE(laid.size(), 2u) << "a mark from each rear wheel";
    for (const render::Decal& m : laid) {
        EXPECT_LT(glm::length(m.centre - car_position()), 6) << "near the car";
        EXPECT_LT(m.centre.y, car_position().y) << "on the ground under it";
        EXPECT_NEAR(m.along.y, 0, 0.2f * glm::length(m.along)) << "along the deck, not standing up";
    }
}

TEST_P(CarEffectsTest, TheBlobShadowFollowsTheCarAndShowsItsHeight) {
    get_going();
    const auto shadow = [&] { return *effects_->ground_marks()->shadow(); };
    ASSERT_TRUE(effects_->ground_marks()->shadow().has_value());
    const render::Decal low = shadow();
    EXPECT_LT(glm::length(glm::vec2(low.centre.x - car_position().x, low.centre.z - car_position().z)), 0.5f);
    EXPECT_LT(low.centre.y, car_position().y);
    // Held high over the deck, the shadow stays on the deck, spread wider and fainter.
    body().teleport(car_position() + Vec3(0, 6, 0), car()->transform().rotation());
    body().set_velocity(Vec3(0));
    h.frame();
    const render::Decal high = shadow();
    EXPECT_NEAR(high.centre.y, low.centre.y, 0.5f);
    EXPECT_GT(glm::length(high.across), glm::length(low.across) * 1.2f);
    EXPECT_LT(high.colour.a, low.colour.a * 0.8f);
}

TEST_P(CarEffectsTest, StreaksRushPastOnlyAboveTheirSpeed) {
    get_going();
    const Vec3 ahead = car()->transform().forward();
    body().set_velocity(ahead * (effects_->streakSpeed + 6));
    h.advance_game(0.1);
    EXPECT_TRUE(system("SpeedLines").is_playing());
    EXPECT_FALSE(system("SpeedLines").particles().empty());
    body().set_velocity(ahead * (effects_->streakSpeed - 10));
    h.advance_game(0.1);
    EXPECT_FALSE(system("SpeedLines").is_playing());
}

TEST_P(CarEffectsTest, LandingFromTheAirRaisesDust) {
    get_going();
    ASSERT_FALSE(system("Dust").is_alive());
    // Lifted over the deck it stands on and let fall.
    body().teleport(car_position() + Vec3(0, 4, 0), car()->transform().rotation());
    body().set_velocity(Vec3(0));
    bool dusty = false;
    for (int i = 0; i < 30 && !dusty; ++i) {
        h.advance_game(0.05);
        dusty = !system("Dust").particles().empty();
    }
    EXPECT_TRUE(dusty);
    EXPECT_EQ(effects_->landings(), 1);
}

TEST_P(CarEffectsTest, AHardStopThrowsSparksAndBoostLightsTheFlame) {
    get_going();
    EXPECT_EQ(effects_->impacts(), 0) << "driving the straight is no crash";
    EXPECT_EQ(main_camera().shake_offset(), Vec3(0));
    body().set_velocity(Vec3(0));
    h.advance_game(0.05);
    EXPECT_EQ(effects_->impacts(), 1);
    EXPECT_FALSE(system("Sparks").particles().empty());
    EXPECT_GT(glm::length(main_camera().shake_offset()), 0.01f) << "the blow shakes the view";

    ASSERT_FALSE(system("BoostFlame").is_playing());
    h.engine().input().key_down("B");
    h.advance_game(0.2);
    EXPECT_TRUE(system("BoostFlame").is_playing());
    h.engine().input().key_up("B");
    h.advance_game(0.1);
    EXPECT_FALSE(system("BoostFlame").is_playing());
}

INSTANTIATE_TEST_SUITE_P(Cars, CarEffectsTest, ::testing::Values(0, 7));

}  // namespace
}  // namespace skyramp::testing
