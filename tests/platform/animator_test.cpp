// Animation controller: transitions, keyframes, events, layers, speed, and controllers it must refuse.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/anim/animator.h"
#include "tests/support/engine_fixture.h"

namespace skyramp::testing {
namespace {

// Runs an Animator through a small scene with real frames and reads the outcome from its state
// names, the transforms it moves, the journal of Probe calls and the log. SetUp stores the
// controller text under "animations/Rig" and then loads a scene whose Rig and Bound objects both
// use it. Tests start states or set parameters, advance time and compare. Expected poses are
// worked out from the keyframes below, so changing a key, a clip length or an event time changes
// those numbers too. The last tests load scenes of their own, with controllers that hide their
// object, are malformed or do not exist.
constexpr const char* rig_scene = R"({"objects": [
  {"name": "Rig", "components": [{"type": "Animator", "fields": {"controller": "Rig"}}, {"type": "Probe"}],
   "children": [{"name": "Arm", "children": [{"name": "Hand"}]}, {"name": "Light"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
    {"name": "Hit", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button", "fields": {
        "onClick": [{"target": 1, "component": "Animator", "operation": "SetTrigger",
                     "argument": {"text": "Hit"}}]}}]},
    {"name": "Spin", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button", "fields": {
        "onClick": [{"target": 1, "component": "Animator", "operation": "Play",
                     "argument": {"text": "Spin"}}]}}]}]},
  {"id": 1, "name": "Bound", "components": [{"type": "Animator", "fields": {"controller": "Rig"}},
                                            {"type": "Probe", "fields": {"label": "bound"}}],
   "children": [{"name": "Arm", "children": [{"name": "Hand"}]}, {"name": "Light"}]}]})";

// The events of "move" are listed as 2 s, 0 s, 1 s, so tests that count them also show that firing
// does not depend on list order. "spin" serves two states: Spin leaves on parameters, Wind leaves
// on its end. Base names Idle as its default although Move is listed first. Track paths must name
// children below the animator, which is why Rig and Bound carry the same Arm/Hand and Light.
constexpr const char* rig_controller = R"({
  "parameters": [{"name": "Hit", "type": "trigger"}, {"name": "Counter", "type": "int", "value": 0},
                 {"name": "Speed", "type": "float"}, {"name": "Calm", "type": "bool"}],
  "clips": {
    "move": {"length": 2,
      "tracks": [{"path": "Arm", "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [2, 4, 0]},
                                              {"time": 2, "value": [2, 4, 6]}],
                                 "rotation": [{"time": 0, "value": [0, 0, 0]}, {"time": 2, "value": [0, 90, 0]}]},
                 {"path": "Light", "active": [{"time": 0, "value": true}, {"time": 1, "value": false}]}],
      "events": [{"time": 2, "component": "Probe", "operation": "SetCount", "argument": {"int": 2}},
                 {"time": 0, "component": "Probe", "operation": "Ping"},
                 {"time": 1, "component": "Probe", "operation": "Ping"}]},
    "spin": {"length": 1,
      "tracks": [{"path": "Arm/Hand", "rotation": [{"time": 0, "value": [0, 0, 0]},
                                                   {"time": 1, "value": [0, 0, 360]}]}],
      "events": [{"time": 0.5, "component": "Probe", "operation": "Ping"}]},
    "raise": {"tracks": [{"path": "Arm", "position": [{"time": 0, "value": [0, 9, 0]}],
                                         "scale": [{"time": 0, "value": [1, 1, 1]},
                                                   {"time": 1, "value": [3, 3, 3]}]}]}},
  "layers": [
    {"name": "Base", "default": "Idle",
     "states": [{"name": "Move", "clip": "move"}, {"name": "Idle"}, {"name": "Spin", "clip": "spin", "loop": true},
                {"name": "Done"}, {"name": "Wind", "clip": "spin", "loop": true}],
     "transitions": [
       {"from": "Idle", "to": "Move", "conditions": [{"parameter": "Hit"}]},
       {"from": "Move", "to": "Done", "onEnd": true},
       {"from": "Wind", "to": "Idle", "onEnd": true},
       {"from": "Idle", "to": "Spin", "conditions": [{"parameter": "Counter", "equals": 2}]},
       {"from": "Spin", "to": "Done", "conditions": [{"parameter": "Speed", "greater": 0.5},
                                                     {"parameter": "Counter", "notEquals": 3}]},
       {"from": "*", "to": "Move", "conditions": [{"parameter": "Calm", "equals": true}]}]},
    {"name": "Overlay", "states": [{"name": "Null"}, {"name": "Raise", "clip": "raise"}]}]})";

// Keeps no pointers: the accessors look their objects up again on each call, so they stay right
// after a test loads another scene or runs SetUp again. They dereference the result directly, so
// the path must exist in the loaded scene.
class AnimatorTest : public EngineTest {
protected:
    // The controller must be stored before the scene loads, because has_controller is expected to
    // be true straight after load_json. The parameter test calls this again by hand to give each
    // case a new scene with parameters at their starting values.
    void SetUp() override {
        h.set_frame_seconds(0.1);
        h.memory_scenes().put("animations/Rig", rig_controller);
        ASSERT_TRUE(h.load_json("Rig", rig_scene));
        ASSERT_TRUE(animator().has_controller());
    }
    Animator& animator(std::string_view path = "Rig") { return *h.find(path)->get_component<Animator>(); }
    Transform& arm() { return h.find("Rig/Arm")->transform(); }
    // Counts entries whose whole text is "probe.Ping". The journal keeps growing, so a test that
    // measures a second phase has to clear it first.
    size_t pings() const { return std::count(journal().begin(), journal().end(), "probe.Ping"); }
    int count() { return h.find("Rig")->get_component<Probe>()->count; }
};

::testing::AssertionResult near(Vec3 actual, Vec3 expected) {
    // The limit applies to each component separately and is strict, so a NaN fails the comparison,
    // while the rounding left by adding up many 0.1 s frames passes.
    if (glm::all(glm::lessThan(glm::abs(actual - expected), Vec3(1e-4f))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", "
           << expected.y << ", " << expected.z << ")";
}

TEST_F(AnimatorTest, TriggerStartsAClipWhoseEndLeadsOnAndIsConsumedByItsTransition) {
    EXPECT_EQ(animator().current_state(), "Idle");
    h.frames(3);
    EXPECT_EQ(animator().current_state(), "Idle") << "nothing moves without its condition";
    // Setting the trigger only records it; the transition from Idle to Move is taken by the next
    // frame.
    animator().set_trigger("Hit");
    h.frame();
    EXPECT_EQ(animator().current_state(), "Move");
    // The clip lasts 2 s, so after 1.85 s Move is still running and one more frame carries it to
    // its end, where the "onEnd" transition leads to Done.
    h.advance_game(1.85);
    EXPECT_EQ(animator().current_state(), "Move");
    h.frame();
    EXPECT_EQ(animator().current_state(), "Done") << "the clip played through";
    // Back in Idle, a trigger that was still set would start Move again within these three frames.
    animator().play("Idle");
    h.frames(3);
    EXPECT_EQ(animator().current_state(), "Idle") << "the trigger was used up";
}

TEST_F(AnimatorTest, LoopingStateEndsAfterItsFirstPass) {
    // Wind loops the 1 s "spin" clip and has an "onEnd" transition. The checks on either side of 1
    // s show that completing the first pass counts as the end, although the state itself would go
    // on looping.
    animator().play("Wind");
    h.advance_game(0.95);
    EXPECT_EQ(animator().current_state(), "Wind");
    h.advance_game(0.1);
    EXPECT_EQ(animator().current_state(), "Idle");
}

TEST_F(AnimatorTest, ResetTriggerWithdrawsIt) {
    // Both calls come before the frame, so no transition is evaluated while the trigger is set.
    animator().set_trigger("Hit");
    animator().reset_trigger("Hit");
    h.frame();
    EXPECT_EQ(animator().current_state(), "Idle");
}

TEST_F(AnimatorTest, KeyframesInterpolateLinearlyAndActiveFlagsHold) {
    animator().play("Move");
    // At 0.5 s the position is halfway between the keys at 0 s and 1 s, giving (1, 2, 0). The
    // rotation has one 2 s span, so it is a quarter of the way: 90 * 0.5 / 2 = 22.5 degrees. Light
    // keeps the value of its key at 0 s until the key at 1 s.
    h.advance_game(0.5);
    EXPECT_TRUE(near(arm().local_position, {1, 2, 0}));
    EXPECT_TRUE(near(arm().local_euler(), {0, 22.5f, 0}));
    EXPECT_TRUE(h.find("Rig/Light")->active_self());
    // Now at 1.5 s, the position is halfway through its second span, from (2, 4, 0) to (2, 4, 6),
    // and the rotation has reached 90 * 1.5 / 2 = 67.5 degrees.
    h.advance_game(1.0);
    EXPECT_TRUE(near(arm().local_position, {2, 4, 3}));
    EXPECT_TRUE(near(arm().local_euler(), {0, 67.5f, 0}));
    EXPECT_FALSE(h.find("Rig/Light")->active_self());
    // This passes the end at 2 s, so the layer moves on to Done, which has no clip. Nothing resets
    // the pose on the way.
    h.advance_game(1.0);
    EXPECT_TRUE(near(arm().local_position, {2, 4, 6})) << "a clip that ends holds its last keys";
}

TEST_F(AnimatorTest, EulerKeysTurnThroughFullCircles) {
    animator().play("Spin");
    // The keys run from 0 to 360 degrees, which are the same orientation. Interpolating the angles
    // gives 180 halfway, whereas interpolating between the two orientations would give no turn at
    // all.
    h.advance_game(0.5);
    EXPECT_TRUE(near(h.find("Rig/Arm/Hand")->transform().local_euler(), {0, 0, 180}));
}

TEST_F(AnimatorTest, EventsFireOncePerPassIncludingTheClipsStartAndEnd) {
    animator().play("Move");
    // 3 s in frames of 0.1 s runs past the 2 s end. The event at exactly 2 s must still fire
    // although the state is left there; it is checked through the count because it calls
    // SetCount(2) and not Ping.
    h.advance_game(3);
    EXPECT_EQ(pings(), 2u) << "events at 0 s and 1 s, once each";
    EXPECT_EQ(count(), 2) << "the event at the very end of the clip";

    journal().clear();
    animator().play("Spin");  // loops over 1 s with an event at 0.5 s
    // In 3.2 s the event falls due at 0.5 s, 1.5 s and 2.5 s; the next would come at 3.5 s.
    h.advance_game(3.2);
    EXPECT_EQ(pings(), 3u);
}

TEST_F(AnimatorTest, ParametersDriveTransitionsAndWrongNamesOrTypesChangeNothing) {
    // The action runs on a fresh animator, then two frames pass before the state is compared.
    // Those 0.2 s leave transitions time to act but are too short for Move to reach its end at 2
    // s.
    struct Case {
        const char* name;
        std::function<void(Animator&)> set;
        const char* state;
    };
    // Counter starts at 0 and Speed is not given a value. The Spin to Done transition needs Speed
    // above 0.5 and Counter other than 3, so setting Speed to 0.6 is enough, exactly 0.5 is not,
    // and Counter 3 blocks it. Setting the int through set_float must leave it alone: if the 2
    // were stored, the state would be Spin.
    const Case cases[] = {
        {"int equals", [](Animator& a) { a.set_integer("Counter", 2); }, "Spin"},
        {"int differs", [](Animator& a) { a.set_integer("Counter", 3); }, "Idle"},
        {"int set as a float", [](Animator& a) { a.set_float("Counter", 2); }, "Idle"},
        {"unknown parameter", [](Animator& a) { a.set_integer("Count", 2); }, "Idle"},
        {"all conditions hold",
         [](Animator& a) {
             a.play("Spin");
             a.set_float("Speed", 0.6f);
         },
         "Done"},
        {"float not greater",
         [](Animator& a) {
             a.play("Spin");
             a.set_float("Speed", 0.5f);
         },
         "Spin"},
        {"one condition fails",
         [](Animator& a) {
             a.play("Spin");
             a.set_float("Speed", 0.6f);
             a.set_integer("Counter", 3);
         },
         "Spin"},
        {"bool from any state",
         [](Animator& a) {
             // Done has no outgoing transition of its own, so only the "*" transition can lead
             // from here to Move.
             a.play("Done");
             a.set_bool("Calm", true);
         },
         "Move"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.set(animator());
        h.frames(2);
        EXPECT_EQ(animator().current_state(), c.state);
    }
    animator().set_integer("Counter", 7);
    EXPECT_EQ(animator().get_integer("Counter"), 7);
    // Reading with the wrong type gives 0 and not a converted 7, in line with the setters, which
    // refuse a mismatch as well.
    EXPECT_EQ(animator().get_float("Counter"), 0.0f);
}

TEST_F(AnimatorTest, AnyStateTransitionDoesNotRestartItsOwnTarget) {
    // Unlike a trigger, the bool stays true, so the condition of the "*" transition holds on every
    // following frame. Re-entering Move each time would fire its event at 0 s again and again and
    // keep the arm near its first key.
    animator().set_bool("Calm", true);
    h.frame();
    EXPECT_EQ(animator().current_state(), "Move");
    h.advance_game(1.5);
    EXPECT_EQ(pings(), 2u) << "Move plays on through its events at 0 s and 1 s";
    // This is the pose at exactly 1.5 s, so the frame that takes the transition leaves Move at
    // time 0 and playback counts from the next one.
    EXPECT_TRUE(near(arm().local_position, {2, 4, 3}));
}

TEST_F(AnimatorTest, LaterLayerWinsOnTheSameProperty) {
    animator().play("Move");
    // The second argument is the layer index, and 0 is used when it is left out. Both clips key
    // the position of Arm, but only "raise" keys its scale and only "move" its rotation.
    animator().play("Raise", 1);
    h.advance_game(0.5);
    EXPECT_EQ(animator().current_state(1), "Raise");
    EXPECT_TRUE(near(arm().local_position, {0, 9, 0}));
    // Scale runs from 1 to 3 over 1 s, so it is 2 at 0.5 s. The position has a single key and is
    // therefore constant.
    EXPECT_TRUE(near(arm().local_scale, {2, 2, 2}));
    EXPECT_TRUE(near(arm().local_euler(), {0, 22.5f, 0})) << "what only the base layer keys still plays";
}

TEST_F(AnimatorTest, SpeedScalesPlaybackAndZeroOrDisablingFreezesIt) {
    animator().play("Move");
    animator().speed = 2;
    // At speed 2, half a second of game time plays 1 s of the clip, which lands on the key (2, 4,
    // 0).
    h.advance_game(0.5);
    EXPECT_TRUE(near(arm().local_position, {2, 4, 0}));
    animator().speed = 0;
    h.advance_game(1);
    EXPECT_TRUE(near(arm().local_position, {2, 4, 0}));
    animator().speed = 1;
    animator().set_enabled(false);
    h.advance_game(1);
    EXPECT_TRUE(near(arm().local_position, {2, 4, 0}));
    animator().set_enabled(true);
    // The clip stood at 1 s through both the zero speed and the disabled second, so 0.5 s more
    // gives the pose at 1.5 s. Had either pause been counted, the clip would already have ended at
    // (2, 4, 6).
    h.advance_game(0.5);
    EXPECT_TRUE(near(arm().local_position, {2, 4, 3})) << "re-enabled, it goes on from where it stood";
}

TEST_F(AnimatorTest, GameTimeFreezesAtTimeScaleZeroUnlessRealTime) {
    animator().play("Move");
    h.engine().time().set_time_scale(0);
    h.advance_real(0.5);
    EXPECT_TRUE(near(arm().local_position, {0, 0, 0}));
    // Real time that passed before the switch is not made up: the next 0.5 s gives the pose at 0.5
    // s, not at 1 s.
    animator().realTime = true;
    h.advance_real(0.5);
    EXPECT_TRUE(near(arm().local_position, {1, 2, 0}));
}

TEST_F(AnimatorTest, OperationsAreBindableFromSceneData) {
    // The buttons name their target by id 1, which is Bound. The click only sets the trigger, so a
    // frame has to pass before the state changes, while Play below shows its result without one.
    ASSERT_TRUE(h.click("Canvas/Hit"));
    h.frame();
    EXPECT_EQ(animator("Bound").current_state(), "Move");
    ASSERT_TRUE(h.click("Canvas/Spin"));
    EXPECT_EQ(animator("Bound").current_state(), "Spin");
    EXPECT_EQ(animator().current_state(), "Idle") << "the other animator is untouched";
}

TEST_F(AnimatorTest, UnknownStateOrLayerIsRefusedWithAnErrorLine) {
    animator().play("Nope");
    // Null is a real state name on layer 1, so it is the layer index that gets this call refused.
    animator().play("Null", 6);
    EXPECT_EQ(animator().current_state(), "Idle");
    EXPECT_TRUE(h.log().contains("Animator Rig: no state \"Nope\" on layer 0 in controller \"Rig\""));
    EXPECT_TRUE(h.log().contains("Animator Rig: no layer 6 in controller \"Rig\""));
}

TEST_F(AnimatorTest, DestroyedChildIsSkippedQuietly) {
    // Taken before playing, so a line logged at any point of the run, including per-frame
    // complaints about the lost child, would change the count.
    const size_t log_lines = h.log().lines.size();
    animator().play("Move");
    h.frame();
    // The tracks for Arm lose their object after Move has started. The state must still run to its
    // end and take the transition to Done.
    h.engine().destroy(*h.find("Rig/Arm"));
    h.advance_game(3);
    EXPECT_EQ(animator().current_state(), "Done");
    EXPECT_EQ(h.log().lines.size(), log_lines);
}

TEST_F(AnimatorTest, EventThatHidesTheAnimatorStopsTheRestOfItsStep) {
    // Both events fall due at 0.5 s, in this order. The first switches off the object that carries
    // the Animator, so the Ping after it must not be called, even within the same step. The only
    // state starts by itself, without a "default".
    h.memory_scenes().put("animations/Hide", R"({"clips": {"c": {"events": [
        {"time": 0.5, "target": "", "component": "GameObject", "operation": "SetActive",
         "argument": {"bool": false}},
        {"time": 0.5, "component": "Probe", "operation": "Ping"}]}},
      "layers": [{"states": [{"name": "S", "clip": "c"}]}]})");
    ASSERT_TRUE(h.load_json("Hide", R"({"objects": [{"name": "Rig", "components": [
        {"type": "Animator", "fields": {"controller": "Hide"}}, {"type": "Probe"}]}]})"));
    h.advance_game(1);
    EXPECT_FALSE(h.shown("Rig"));
    EXPECT_EQ(pings(), 0u);
}

TEST_F(AnimatorTest, BadControllerIsRefusedWithOneLineNamingFileAndPath) {
    struct Case {
        const char* controller;
        const char* line;  ///< after "animations/BadN.json: "
    };
    // Except for the JSON syntax error, each expected text starts with the path of the offending
    // element, with array positions counted from 0. Clip errors are reported although state A uses
    // no clip, so clips are checked whether or not a state refers to them. The scene has a child
    // Arm, so the case that targets Arm gets as far as the missing component.
    const Case cases[] = {
        {"{", "not valid JSON at byte 2"},
        {"[]", "/: expected an object"},
        {R"({"layers": []})", "/: expected at least one layer"},
        {R"({"layers": [{"states": [{"name": "A", "speed": "fast"}]}]})",
         "/layers/0/states/0/speed: expected a number"},
        {R"({"layers": [{"states": [{"name": "A", "clip": "walk"}]}]})",
         "/layers/0/states/0/clip: unknown clip \"walk\""},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "onEnd": true}]}]})",
         "/layers/0/transitions/0/to: unknown state \"B\""},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]}]})",
         "/layers/0/transitions/0: expected \"onEnd\" or a condition"},
        {R"({"parameters": [{"name": "N", "type": "float"}], "layers": [{"states": [{"name": "A"}],
            "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "N", "equals": 1}]}]}]})",
         "/layers/0/transitions/0/conditions/0: parameter \"N\" takes \"greater\" or \"less\""},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
            "conditions": [{"parameter": "Go"}]}]}]})",
         "/layers/0/transitions/0/conditions/0/parameter: unknown parameter \"Go\""},
        {R"({"clips": {"c": {"tracks": [{"path": "Arm", "position": [{"time": 1, "value": [0, 0, 0]},
            {"time": 0.5, "value": [0, 0, 0]}]}]}}, "layers": [{"states": [{"name": "A"}]}]})",
         "/clips/c/tracks/0/position/1/time: expected keys in time order"},
        {R"({"clips": {"c": {"tracks": [{"path": "Leg"}]}}, "layers": [{"states": [{"name": "A"}]}]})",
         "/clips/c/tracks/0/path: no child \"Leg\""},
        {R"({"clips": {"c": {"length": 1, "events": [{"time": 2, "component": "Probe", "operation": "Ping"}]}},
            "layers": [{"states": [{"name": "A"}]}]})",
         "/clips/c/events/0/time: expected a time within the clip's length"},
        {R"({"clips": {"c": {"events": [{"time": 0, "component": "Probe", "operation": "Pong"}]}},
            "layers": [{"states": [{"name": "A"}]}]})",
         "/clips/c/events/0: no operation \"Pong\" in Probe"},
        {R"({"clips": {"c": {"events": [{"time": 0, "target": "Arm", "component": "Probe", "operation": "Ping"}]}},
            "layers": [{"states": [{"name": "A"}]}]})",
         "/clips/c/events/0: target Rig/Arm has no Probe component"},
        {R"({"layers": [{"states": [{"name": "A", "looping": true}]}]})",
         "/layers/0/states/0: unexpected member \"looping\""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controller);
        // A new name for each case makes the expected line name that case's own file.
        const std::string name = "Bad" + std::to_string(++n);
        h.memory_scenes().put("animations/" + name, c.controller);
        const size_t log_lines = h.log().lines.size();
        ASSERT_TRUE(h.load_json(name, R"({"objects": [{"name": "Rig", "components": [
            {"type": "Animator", "fields": {"controller": ")" +
                                          name + R"("}}, {"type": "Probe"}],
            "children": [{"name": "Arm"}]}]})"));
        h.frames(3);
        // With its controller refused, the animator must accept calls and frames silently; an
        // error repeated per call or per frame would break the count of one below.
        Animator& idle = animator();
        idle.set_trigger("Hit");
        idle.play("A");
        h.frames(3);
        // This has to be an ASSERT, because the next lines read the last log entry.
        ASSERT_EQ(h.log().lines.size(), log_lines + 1);
        EXPECT_EQ(h.log().lines.back().level, LogLevel::error);
        EXPECT_EQ(h.log().lines.back().text, "animations/" + name + ".json: " + c.line);
        EXPECT_FALSE(idle.has_controller());
        EXPECT_EQ(idle.current_state(), "");
    }
}

TEST_F(AnimatorTest, MissingControllerIsOneErrorLine) {
    // SetUp has already loaded a scene, so only lines added from here on are counted.
    const size_t log_lines = h.log().lines.size();
    ASSERT_TRUE(h.load_json("Missing", R"({"objects": [{"name": "Rig", "components": [
        {"type": "Animator", "fields": {"controller": "Gone"}}]}]})"));
    h.frames(3);
    ASSERT_EQ(h.log().lines.size(), log_lines + 1);
    EXPECT_EQ(h.log().lines.back().text, "animation controller \"Gone\" not found");
}

}  // namespace
}  // namespace skyramp::testing
