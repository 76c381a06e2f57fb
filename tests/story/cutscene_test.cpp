// Cutscene sequencing: the fade panel, the skip, the level fade call, clip chains and animation parameters.
#include <gtest/gtest.h>

#include <map>

#include "level/game_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui_elements.h"
#include "story/auto_type.h"
#include "story/cut_scene_animator.h"
#include "story/cut_scene_skip.h"
#include "tests/story/story_fixture.h"

namespace skyramp::testing {
namespace {

using namespace std::string_literals;

// Plays cutscene components on small JSON scenes and checks their state just before and just after
// the moments at which they should act. SetUp() fixes the frame length and stores the animation
// controllers, which must be in place before open() loads a scene whose Animator names one.
// Showing an object or running its first frame starts the waits, clips and fades; clip events and
// bound actions then switch other objects on and off. Many tests stop slightly short of a deadline
// and let a single frame cross it, so the expected times depend on the frame length.
class CutsceneTest : public StoryTest {
protected:
    void SetUp() override {
        h.set_frame_seconds(step);
        // One second of movement along x, with an event at its end; "Blend" and "Counter" for the components
        // that set parameters.
        h.memory_scenes().put("animations/Link",
                              clip_controller(R"([{"time": 1, "component": "CutSceneAnimator",
                                                                    "operation": "AnimStop"}])"));
        // AnimStop switches the controller off, which ends its events: AnimEnd goes first.
        h.memory_scenes().put("animations/Last", clip_controller(R"([
            {"time": 1, "component": "CutSceneAnim", "operation": "AnimEnd"},
            {"time": 1, "component": "CutSceneAnimator", "operation": "AnimStop"}])"));
        // No events, so nothing in the clip itself stops the controller; tests that watch
        // parameters or the speed use this one.
        h.memory_scenes().put("animations/Move", clip_controller("[]"));
        // Has neither Blend nor Counter, for the case where a component looks for a parameter that
        // is not there.
        h.memory_scenes().put("animations/Plain", R"({"parameters": [{"name": "Flag", "type": "bool"}],
            "clips": {}, "layers": [{"name": "Base", "default": "Idle", "states": [{"name": "Idle"}]}]})");
    }
    // Builds a controller whose one state moves its own object from x = 0 to x = 1 in one second,
    // so x reads as the clip time: 0.25 s at speed 2 gives 0.5. The events argument is pasted in
    // as a JSON array and must be valid as it stands.
    static std::string clip_controller(const char* events) {
        return R"({"parameters": [{"name": "Blend", "type": "float"}, {"name": "Counter", "type": "int"}],
          "clips": {"go": {"length": 1, "tracks": [{"path": "", "position": [{"time": 0, "value": [0, 0, 0]},
                                                                              {"time": 1, "value": [1, 0, 0]}]}],
                           "events": )"s +
               events + R"(}},
          "layers": [{"name": "Base", "default": "Go", "states": [{"name": "Go", "clip": "go"}]}]})";
    }
    // Takes the objects as comma-separated JSON without the enclosing brackets, which lets a test
    // append its own objects to a shared scene. ASSERT_TRUE needs a void function, and on failure
    // it leaves open() only, not the calling test.
    void open(const std::string& objects) {
        ASSERT_TRUE(h.load_json("Cutscene", R"({"objects": [)" + objects + "]}"));
    }
    float x(std::string_view path) { return at(path).transform().local_position.x; }
    Animator& animator(std::string_view path) { return component<Animator>(path); }
};

// ---- CutSceneFade and CutScene_Skip

constexpr const char* fade_panel = R"(
  {"id": 1, "name": "Fade", "active": false, "components": [{"type": "Image"}, {"type": "CutSceneFade", "fields": {
      "ObjectToactivate": [2], "ObjectToDeactivate": [3, 4], "Win": true}}]},
  {"id": 2, "name": "Level Objects", "active": false}, {"id": 3, "name": "Cutscene Rig"},
  {"id": 4, "name": "Skip", "components": [{"type": "CutScene_Skip", "fields": {"FadeObj": 1}}]})";

// Follows one run through its three phases: alpha climbs at 0.5 per second, jumps to 1 when the
// objects switch at 1 s, then falls to 0 by 3 s, when the panel hides itself. The ramp alone would
// have reached only 0.5 at the switch, which is why full black is checked separately.
TEST_F(CutsceneTest, CutSceneFadeSwitchesAtOneSecondAtFullBlackAndHidesClearAtThree) {
    open(fade_panel);
    const Image& image = component<Image>("Fade");
    at("Fade").set_active(true);
    EXPECT_FALSE(image.raycastTarget) << "a fade panel never takes pointer input";
    h.advance_game(0.5);
    EXPECT_NEAR(image.alpha(), 0.25f, 1e-3f) << "half of 1 over 2 s";
    // Stops at 0.975 s, before the switch; the single frame after the two checks crosses 1 s.
    h.advance_game(0.475);
    EXPECT_FALSE(h.shown("Level Objects"));
    EXPECT_FALSE(GameManager::Level_Complete);
    h.frame();
    EXPECT_TRUE(h.shown("Level Objects"));
    EXPECT_FALSE(h.shown("Cutscene Rig"));
    EXPECT_FLOAT_EQ(image.alpha(), 1) << "black at the switch";
    EXPECT_TRUE(GameManager::Level_Complete);
    // Fade is already active, so this must change nothing. A restart here, at 1 s, would keep the
    // panel up until 4 s instead of 3 s.
    at("Fade").set_active(true);  // a second show of a running fade
    h.advance_game(1.975);
    EXPECT_TRUE(h.shown("Fade"));
    EXPECT_GT(image.alpha(), 0);
    h.frame();
    EXPECT_FALSE(h.shown("Fade")) << "3 s after the show, not restarted";
    EXPECT_FLOAT_EQ(image.alpha(), 0);
}

// Presses three times: at the start, during the fade and after it. The switch at 1 s also hides
// the Skip object, since the panel lists id 4 for deactivation, so the last press calls the
// component directly on a hidden object.
TEST_F(CutsceneTest, TheSkipButtonShowsItsFadeOnce) {
    open(fade_panel);
    auto& skip = component<CutScene_Skip>("Skip");
    skip.Btn_Skip();
    h.advance_game(0.5);
    skip.Btn_Skip();
    // Brings the clock to 3 s, the end of the first run; a fade restarted by the second press at
    // 0.5 s would still be showing.
    h.advance_game(2.5);
    EXPECT_FALSE(h.shown("Fade"));
    // Undoes the effect of the switch so that a second run would be visible; the 1.5 s that follow
    // are enough to reach its 1 s mark.
    at("Level Objects").set_active(false);
    skip.Btn_Skip();
    h.advance_game(1.5);
    EXPECT_FALSE(h.shown("Fade")) << "a later press does not run the switch again";
    EXPECT_FALSE(h.shown("Level Objects"));
}

// ---- Fade_Call

std::string fade_call(const char* event) {
    // Builds a level with a car, a UI fade image that starts clear, and a hidden Fade Call object.
    // The argument is the JSON array of actions bound to fadeEvent; it may target id 40 (the car),
    // 41 (the ending) or 1 (the Fade Call object itself).
    return R"(
  {"id": 10, "name": "GameManager", "components": [{"type": "GameManager", "fields": {"PlayerCar": 40}}]},
  {"id": 20, "name": "UI", "components": [{"type": "Canvas"}, {"type": "RectTransform"},
      {"type": "UIController", "fields": {"FadeImage": 21}}], "children": [
    {"id": 21, "name": "FadeImage", "components": [{"type": "RectTransform"},
        {"type": "Image", "fields": {"color": [0, 0, 0, 0], "raycastTarget": false}}]}]},
  {"id": 40, "name": "Car"}, {"id": 41, "name": "Ending", "active": false},
  {"id": 1, "name": "Fade Call", "active": false, "components": [{"type": "Fade_Call", "fields": {
      "DeactivatePlayerCar": true, "fadeEvent": )"s +
           event + "}}]}";
}

TEST_F(CutsceneTest, FadeCallHidesTheCarAtBlackBeforeItsActionsAndFadesBack) {
    // The action shows the car again: it runs after the hide, so the car ends up shown.
    open(fade_call(
        R"([{"target": 41, "component": "GameObject", "operation": "SetActive", "argument": {"bool": true}},
                      {"target": 40, "component": "GameObject", "operation": "SetActive", "argument": {"bool": true}}])"));
    const Image& fade = component<Image>("UI/FadeImage");
    at("Fade Call").set_active(true);
    // Black is reached 2 s after the show, so at 1.975 s neither the hide nor the actions have
    // happened; the next frame brings both.
    h.advance_game(1.975);
    EXPECT_LT(fade.alpha(), 1);
    EXPECT_FALSE(h.shown("Ending"));
    h.frame();
    EXPECT_TRUE(h.shown("Ending"));
    // With the opposite order the hide would come last and leave the car hidden.
    EXPECT_TRUE(h.shown("Car")) << "hidden first, then the bound actions ran";
    h.advance_game(2);
    EXPECT_FLOAT_EQ(fade.alpha(), 0);
}

struct FadeCallHide {
    const char* name;
    const char* event;
    double hide_at;  ///< seconds after the show at which the test hides the Fade_Call; <0 never
};

// CutsceneTest already derives from the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class FadeCallHideTest : public CutsceneTest, public ::testing::WithParamInterface<FadeCallHide> {};

// Hides the Fade_Call object at different points and then waits longer than a whole fade. The
// screen must end up clear and the image must not take pointer input, so the way back from black
// cannot depend on the object staying active.
TEST_P(FadeCallHideTest, AHiddenFadeCallNeverLeavesTheLevelBlack) {
    open(fade_call(GetParam().event));
    at("Fade Call").set_active(true);
    if (GetParam().hide_at >= 0) {
        h.advance_game(GetParam().hide_at);
        at("Fade Call").set_active(false);
    }
    h.advance_game(5);
    EXPECT_FALSE(h.shown("Fade Call"));
    EXPECT_FLOAT_EQ(component<Image>("UI/FadeImage").alpha(), 0);
    EXPECT_FALSE(component<Image>("UI/FadeImage").raycastTarget);
}

// The first case hides the object through its own action at black, about 2 s in, so the test does
// no hiding (-1). The second hides it at 1 s, halfway to black, with no actions bound. The names
// become part of the test names, so they must be unique and contain only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Hides, FadeCallHideTest,
                         ::testing::Values(FadeCallHide{"ByItsOwnEvent",
                                                        R"([{"target": 1, "component": "GameObject",
                                   "operation": "SetActive", "argument": {"bool": false}}])",
                                                        -1},
                                           FadeCallHide{"DuringTheWait", "[]", 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- CutSceneAnimator, CutSceneAnim, CutSceneAnimEvent, CutSceneStopAnim

constexpr const char* chain = R"(
  {"id": 1, "name": "First", "components": [{"type": "Animator", "fields": {"controller": "Link"}},
      {"type": "CutSceneAnimator", "fields": {"AnimToPlay": [2], "AnimSpeed": 2}}]},
  {"id": 2, "name": "Second", "components": [{"type": "Animator", "enabled": false, "fields": {"controller": "Link"}},
      {"type": "CutSceneAnimator", "fields": {"AnimToPlay": [3]}}]},
  {"id": 3, "name": "Third", "components": [{"type": "Animator", "enabled": false, "fields": {"controller": "Last"}},
      {"type": "CutSceneAnimator"}, {"type": "CutSceneAnim", "fields": {"ObjectToactivate": [4],
                                                                       "ObjectToDeactivate": [5]}}]},
  {"id": 4, "name": "Level Objects", "active": false}, {"id": 5, "name": "Rig"})";

// Each clip ends in an AnimStop event that switches its own controller off and the AnimToPlay one
// on. First runs at speed 2 and ends at 0.5 s, Second runs from there to 1.5 s and Third to 2.5 s.
// The checks at 0.75, 1.75 and 2.75 s each fall 0.25 s after a handover, clear of the frame in
// which it happens.
TEST_F(CutsceneTest, ThreeClipsChainThroughAnimStopAndTheLastSwitchesTheScene) {
    open(chain);
    h.advance_game(0.25);
    EXPECT_NEAR(x("First"), 0.5f, 0.06f) << "AnimSpeed 2 from the first frame";
    EXPECT_FLOAT_EQ(x("Second"), 0);
    h.advance_game(0.5);
    EXPECT_FALSE(animator("First").enabled());
    EXPECT_TRUE(animator("Second").enabled());
    EXPECT_FALSE(animator("Third").enabled());
    h.advance_game(1);
    EXPECT_FALSE(animator("Second").enabled());
    EXPECT_TRUE(animator("Third").enabled());
    EXPECT_FALSE(h.shown("Level Objects"));
    h.advance_game(1);
    EXPECT_FALSE(animator("Third").enabled());
    // The controller is off by now, yet the object keeps the clip's final position.
    EXPECT_FLOAT_EQ(x("Third"), 1);
    // AnimEnd made this switch. It precedes AnimStop in the Last controller because a disabled
    // controller delivers no further events.
    EXPECT_TRUE(h.shown("Level Objects"));
    EXPECT_FALSE(h.shown("Rig"));
}

struct InitialCase {
    bool initial_anim;
    bool stays_enabled;
};

class InitialTest : public CutsceneTest, public ::testing::WithParamInterface<InitialCase> {};

// Initial() either disables the controller and puts AnimSpeed back, or, with InitialAnim set,
// leaves both the controller and its speed alone.
TEST_P(InitialTest, InitialStopsTheControllerUnlessInitialAnim) {
    open(R"({"name": "Prop", "components": [{"type": "Animator", "fields": {"controller": "Link"}},
        {"type": "CutSceneAnimator", "fields": {"AnimSpeed": 0.5, "InitialAnim": )"s +
         (GetParam().initial_anim ? "true" : "false") + "}}]}");
    h.frame();
    // A speed different from AnimSpeed's 0.5 shows which branch ran: 0.5 afterwards means it was
    // reset, 3 means it was left untouched.
    animator("Prop").set_speed(3);
    component<CutSceneAnimator>("Prop").Initial();
    EXPECT_EQ(animator("Prop").enabled(), GetParam().stays_enabled);
    EXPECT_FLOAT_EQ(animator("Prop").speed, GetParam().stays_enabled ? 3.0f : 0.5f);
}

INSTANTIATE_TEST_SUITE_P(InitialAnim, InitialTest,
                         ::testing::Values(InitialCase{false, false}, InitialCase{true, true}));

// Three components on one object wait independently: 0.1 s for a name the controller lacks, and
// 0.5 s each for the Blend write and the stop. The check at 0.475 s comes after the first wait and
// before the other two; the one at 0.525 s comes after all of them.
TEST_F(CutsceneTest, AnimEventSetsItsFloatAndStopAnimFreezesAfterTheirWaits) {
    open(R"({"name": "Prop", "components": [{"type": "Animator", "fields": {"controller": "Move"}},
        {"type": "CutSceneAnimEvent", "fields": {"EventName": "Blend", "Value": 0.7, "WaitTime": 0.5}},
        {"type": "CutSceneAnimEvent", "fields": {"EventName": "Nothing", "Value": 1, "WaitTime": 0.1}},
        {"type": "CutSceneStopAnim", "fields": {"TimeToStop": 0.5}}]})");
    h.advance_game(0.475);
    EXPECT_FLOAT_EQ(animator("Prop").get_float("Blend"), 0);
    // The lookup must still come back empty, so the write did not create a parameter under the
    // unknown name.
    EXPECT_FALSE(animator("Prop").find_float("Nothing")) << "an unknown name changes nothing";
    h.advance_game(0.05);
    EXPECT_FLOAT_EQ(animator("Prop").get_float("Blend"), 0.7f);
    // The stop works through the speed, which holds the pose; x stays where the clip stood, short
    // of its end at 1.
    EXPECT_FLOAT_EQ(animator("Prop").speed, 0);
    const float frozen = x("Prop");
    h.advance_game(1);
    EXPECT_FLOAT_EQ(x("Prop"), frozen);
    EXPECT_LT(frozen, 1);
}

// ---- CutSceneRandomAnimation

TEST_F(CutsceneTest, RandomAnimationWritesOneToFourNeverTwiceInARowEverySevenSeconds) {
    open(R"({"name": "Bystander", "components": [{"type": "Animator", "fields": {"controller": "Move"}},
                                                {"type": "CutSceneRandomAnimation"}]})");
    std::vector<std::pair<double, int>> writes;
    // Matches the Counter's starting value, so the first write already counts as a change.
    int last = 0;
    // Writes fall just after 0, 7, 14 and so on up to 273 s, which makes 40 within 280 s.
    while (now() < 7 * 40) {
        h.frame();
        const int counter = animator("Bystander").get_integer("Counter");
        if (counter != last) writes.emplace_back(now(), counter);
        last = counter;
    }
    ASSERT_EQ(writes.size(), 40u) << "one at once for the 0 it started with, then one every 7 s";
    std::map<int, int> seen;
    for (size_t k = 0; k < writes.size(); ++k) {
        EXPECT_GE(writes[k].second, 1);
        EXPECT_LE(writes[k].second, 4);
        ++seen[writes[k].second];
        // A repeated value would not show as a change: it would leave a 14 s gap and one write short.
        if (k > 0) {
            EXPECT_NEAR(writes[k].first - writes[k - 1].first, 7.0, 1e-6);
        }
    }
    EXPECT_EQ(seen.size(), 4u) << "every value comes up";
    EXPECT_LE(writes.front().first, step + 1e-9) << "a Counter at 0 gets a value on the first frame";
}

// Covers both ways to lack a Counter: an Animator whose controller does not declare it, and no
// Animator at all. No sequence may stay scheduled, and no parameter may be created.
TEST_F(CutsceneTest, RandomAnimationWithoutACounterDoesNothing) {
    open(R"({"name": "Plain", "components": [{"type": "Animator", "fields": {"controller": "Plain"}},
                                            {"type": "CutSceneRandomAnimation"}]},
           {"name": "Bare", "components": [{"type": "CutSceneRandomAnimation"}]})");
    h.frames(3);
    EXPECT_EQ(h.engine().sequences().count(), 0u);
    EXPECT_FALSE(animator("Plain").find_integer("Counter"));
}

// ---- time scale 0

TEST_F(CutsceneTest, EverythingStandsStillAtTimeScaleZero) {
    // Puts a fade, a moving clip, a random counter, a delayed parameter and two text components in
    // one scene, so that each kind of wait is frozen together. The added ids start at 7 to stay
    // clear of 1 to 4, which the fade panel uses.
    open(std::string(fade_panel) + R"(,
      {"name": "Bystander", "components": [{"type": "Animator", "fields": {"controller": "Move"}},
          {"type": "CutSceneRandomAnimation"}, {"type": "CutSceneAnimEvent",
          "fields": {"EventName": "Blend", "Value": 1, "WaitTime": 0.5}}]},
      {"id": 7, "name": "Story", "components": [{"type": "AutoType", "fields": {"txt": 8, "story": ["Wait"]}}],
       "children": [{"id": 8, "name": "Text", "components": [{"type": "Text"}]}]},
      {"name": "Captions", "components": [{"type": "CutSceneStory", "fields": {"Story": ["Hold"], "txt": 9}}],
       "children": [{"id": 9, "name": "Text", "components": [{"type": "Text"}]}]})");
    h.frame();
    // Shown before the scale drops to 0 but with no frame in between, so the fade has started
    // without advancing and its alpha must stay at 0.
    at("Fade").set_active(true);
    h.engine().time().set_time_scale(0);
    // Texts, counter and position are recorded rather than assumed, because the one frame at
    // normal speed may already have changed them.
    const std::string typed = h.text("Story/Text"), caption = h.text("Captions/Text");
    const int counter = animator("Bystander").get_integer("Counter");
    const float moved = x("Bystander");
    h.frames(600);
    EXPECT_EQ(h.text("Story/Text"), typed);
    EXPECT_EQ(h.text("Captions/Text"), caption);
    EXPECT_EQ(animator("Bystander").get_integer("Counter"), counter);
    EXPECT_FLOAT_EQ(animator("Bystander").get_float("Blend"), 0);
    EXPECT_FLOAT_EQ(x("Bystander"), moved);
    EXPECT_FLOAT_EQ(component<Image>("Fade").alpha(), 0);
    EXPECT_FALSE(h.shown("Level Objects"));
    h.engine().time().set_time_scale(1);
    // Long enough to pass the 0.5 s Blend wait and the fade's switch at 1 s, so the waits resume
    // where they stopped instead of being lost.
    h.advance_game(1.3);
    EXPECT_EQ(h.text("Story/Text"), "");  // typed, held and cleared
    EXPECT_EQ(h.text("Captions/Text"), "Hold");
    EXPECT_FLOAT_EQ(animator("Bystander").get_float("Blend"), 1);
    EXPECT_TRUE(h.shown("Level Objects"));
}

}  // namespace
}  // namespace skyramp::testing
