/*
 * Tests the level's timing parts in small JSON scenes that hold little more than the component
 * under test. Scenes are opened through a helper that also sets the build list, then stepped in
 * game time or switched active and inactive. Events end in Probe components, whose calls are read
 * back from the journal to count how often each one fired. The results otherwise show in label
 * texts, visible objects and the static GameManager state.
 */
#include <gtest/gtest.h>

#include "level/count_down_timer.h"
#include "level/game_manager.h"
#include "level/level_components.h"
#include "level/stars_calculate.h"
#include "level/starting_anim.h"
#include "level/three_two_one.h"
#include "level/ui_controller.h"
#include "tests/support/engine_fixture.h"

namespace skyramp::testing {
namespace {

// [Countdown label] whole minutes, seconds rounded half to even, 60 carried into the minutes.
TEST(CountdownText, RoundsTheSecondsAndCarriesSixtyIntoTheMinutes) {
    // The halves show the rule: 59.5 goes to 60, which carries to 01:00, while 58.5 goes down to
    // 58 and 0.5 to 0, the nearest even numbers. A negative time reads 00:00.
    const struct {
        float remaining;
        const char* text;
    } rows[] = {
        {120, "02:00"},  {60.4f, "01:00"}, {59.6f, "01:00"}, {59.5f, "01:00"}, {58.5f, "00:58"},
        {1.5f, "00:02"}, {0.5f, "00:00"},  {0.4f, "00:00"},  {-2, "00:00"},    {135, "02:15"},
    };
    for (const auto& row : rows) EXPECT_EQ(countdown_text(row.remaining), row.text) << row.remaining;
}

class TimerTest : public EngineTest {
protected:
    // The component types must be registered before a scene is loaded, as the JSON refers to them
    // by name.
    TimerTest() { register_level_components(ComponentRegistry::global()); }
    void open(const std::string& name, const std::string& json) {
        // The build list is set before the load and gives the scene named 1 the build index 1,
        // which marks the tutorial.
        h.engine().scenes().set_build_list({"Menu", "1", "2", "3", "4"});
        h.memory_scenes().put("Menu", R"({"objects": []})");
        ASSERT_TRUE(h.load_json(name, json));
    }
    [[nodiscard]] size_t pings(const std::string& label) {
        return static_cast<size_t>(std::count(journal().begin(), journal().end(), label + ".Ping"));
    }
};

// The numbers link objects by id: the clock writes to the label with id 2, and its run-out event
// pings the Probe with id 3.
const char* const clock_scene = R"({"objects": [
  {"id": 1, "name": "Clock", "components": [{"type": "countDownTimer", "fields": {"totalTime": 1.0, "timer": 2,
     "Ce": [{"target": 3, "component": "Probe", "operation": "Ping"}]}}],
   "children": [{"id": 2, "name": "Label", "components": [{"type": "Text"}]}]},
  {"id": 3, "name": "RunOut", "components": [{"type": "Probe", "fields": {"label": "ranout"}}]}]})";

// [Countdown] one run-out: the event once, GameOver, the label frozen at 00:00, the time falling on.
TEST_F(TimerTest, RunOutRaisesTheEventOnceEndsTheDrivingAndFreezesTheLabel) {
    open("3", clock_scene);
    auto& clock = *h.find("Clock")->get_component<countDownTimer>();
    // After 0.4 s about 0.6 s remain and round up to 00:01. Another 0.2 s leaves about 0.4 s,
    // which rounds to zero and ends the run.
    h.advance_game(0.4);
    EXPECT_EQ(h.text("Clock/Label"), "00:01");
    EXPECT_FALSE(GameManager::GameOver);
    h.advance_game(0.2);
    EXPECT_TRUE(clock.isFinished);
    EXPECT_TRUE(GameManager::GameOver);
    EXPECT_EQ(h.text("Clock/Label"), "00:00");
    EXPECT_EQ(pings("ranout"), 1u);
    const float at_finish = clock.totalTime;
    EXPECT_GE(at_finish, 0.0f);
    EXPECT_LE(at_finish, 0.5f);
    h.advance_game(3.0);
    EXPECT_EQ(pings("ranout"), 1u);
    // Nothing in this scene disables the clock at the run-out, so it counts on below zero. The
    // tolerance is a little more than one frame of 1/60 s.
    EXPECT_NEAR(clock.totalTime, at_finish - 3.0f, 0.02f) << "an enabled clock goes on falling";
    EXPECT_EQ(h.text("Clock/Label"), "00:00");
}

TEST_F(TimerTest, RunOutIsCaughtEvenWithTheLongestFrames) {
    open("3", clock_scene);
    h.set_frame_seconds(2.0);  // each frame's game step is capped at 1/3 s
    // Steps of 1/3 s take the clock from 1.0 to 0.67 and then 0.33, which rounds to zero. The
    // remaining frames carry it below zero, where the event must not fire again.
    h.frames(6);
    EXPECT_EQ(pings("ranout"), 1u);
}

TEST_F(TimerTest, OnlyCarOneStartsWithFifteenSecondsMore) {
    // The scene sets no totalTime, so the default of 120 s applies; car 1 gets 135 s, shown as
    // 02:15. The first frame takes off about 0.017 s, which the rounding hides.
    for (int car : {0, 1, 2, 7}) {
        SCOPED_TRACE(car);
        h.engine().store().set_int("CarOpen", car);
        open(
            "3",
            R"({"objects": [{"name": "Clock", "components": [{"type": "countDownTimer", "fields": {"timer": 1}}],
                      "children": [{"id": 1, "name": "Label", "components": [{"type": "Text"}]}]}]})");
        h.frame();
        EXPECT_EQ(h.text("Clock/Label"), car == 1 ? "02:15" : "02:00");
    }
}

// [Stars] thresholds compared with the whole seconds; equal earns the rating; at least one star.
const char* const stars_scene = R"({"objects": [
  {"name": "GameManager", "components": [{"type": "GameManager", "fields": {"_threeStars": 30, "_twoStars": 45}}]},
  {"id": 1, "name": "Stars", "active": false,
   "components": [{"type": "StarsCalculate", "fields": {"Stars": [2, 3, 4]}}],
   "children": [{"id": 2, "name": "One", "active": false}, {"id": 3, "name": "Two", "active": false},
                {"id": 4, "name": "Three", "active": false}]}]})";

TEST_F(TimerTest, StarsByWholeSecondsEachTimeTheDisplayIsShown) {
    open("3", stars_scene);
    GameObject& display = *h.find("Stars");
    const struct {
        int seconds, stars;
    } rows[] = {{12, 3}, {30, 3}, {31, 2}, {45, 2}, {46, 1}, {600, 1}, {29, 3}, {44, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.seconds);
        // Set before the display is activated, because the rating is worked out on being shown; a
        // later change would need another showing.
        GameManager::GM->intTime = row.seconds;
        display.set_active(true);
        EXPECT_EQ(display.get_component<StarsCalculate>()->levelTime, row.seconds);
        EXPECT_EQ(h.shown("Stars/One"), row.stars >= 1);
        EXPECT_EQ(h.shown("Stars/Two"), row.stars >= 2);
        EXPECT_EQ(h.shown("Stars/Three"), row.stars >= 3) << "a lower rating hides the stars of the last one";
        display.set_active(false);
    }
}

// [Opening cutscene] placed on the start; the 3-2-1 countdown follows it except in the tutorial.
const char* const cutscene_scene = R"({"objects": [
  {"id": 1, "name": "Rig"},
  {"id": 2, "name": "Spawn", "transform": {"position": [5, 2, -3], "rotation": [0, 45, 0]}},
  {"id": 3, "name": "Opening", "active": false,
   "components": [{"type": "Starting_Anim", "fields": {"CutScene": 1, "spawnPoint": 2}}]},
  {"id": 4, "name": "Screens", "components": [{"type": "UIController", "fields": {"_321": 5}}],
   "children": [{"id": 5, "name": "ThreeTwoOne", "active": false,
                 "components": [{"type": "Probe", "fields": {"label": "three"}}]}]}]})";

TEST_F(TimerTest, OpeningCutsceneStandsOnTheStartAndCallsTheCountdownWhenItEnds) {
    // Scene 1 is the tutorial by build index and scene 4 an ordinary level; the placement is the
    // same in both, only the countdown differs.
    for (const char* scene : {"1", "4"}) {
        SCOPED_TRACE(scene);
        open(scene, cutscene_scene);
        h.find("Opening")->set_active(true);
        const Transform& rig = h.find("Rig")->transform();
        EXPECT_NEAR(glm::distance(rig.position(), Vec3(5, 2, -3)), 0.0f, 1e-5f);
        EXPECT_NEAR(rig.euler().y, 45.0f, 1e-3f);
        // Deactivating the object is what ends the cutscene and, outside the tutorial, shows the
        // 3-2-1.
        h.find("Opening")->set_active(false);
        EXPECT_EQ(h.shown("Screens/ThreeTwoOne"), std::string(scene) != "1") << "no 3-2-1 in the tutorial";
    }
}

TEST_F(TimerTest, OpeningCutsceneLeftWithItsSceneCallsNothing) {
    open("4", cutscene_scene);
    h.find("Opening")->set_active(true);
    // Leaving the scene also takes the running cutscene down, which must not pass for its normal
    // end. An activated countdown would have left its Probe's awake entry in the journal.
    h.engine().scenes().load("Menu");
    h.frame();
    EXPECT_EQ(h.engine().scenes().active_name(), "Menu");
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "three.awake"), 0);
}

TEST_F(TimerTest, CountdownAnimationEndRaisesItsEvent) {
    open("3", R"({"objects": [
      {"name": "ThreeTwoOne", "components": [{"type": "_321", "fields": {"animEndEvent": [
         {"target": 1, "component": "Probe", "operation": "Ping"}]}}]},
      {"id": 1, "name": "Go", "components": [{"type": "Probe", "fields": {"label": "go"}}]}]})");
    // Called directly, since the scene has no animation to reach its end. The event's target
    // stands later in the JSON than the component that refers to it, so references must not depend
    // on the order of objects.
    h.find("ThreeTwoOne")->get_component<_321>()->AnimEnd();
    EXPECT_EQ(pings("go"), 1u);
}

}  // namespace
}  // namespace skyramp::testing
