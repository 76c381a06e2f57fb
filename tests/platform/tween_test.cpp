// Tweens and the panel open/close animation: end values, clocks, rotations, hidden and destroyed targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/ui/rect_transform.h"
#include "platform/anim/tween.h"
#include "platform/ui/ui_elements.h"
#include "platform/anim/ui_open_close.h"
#include "tests/support/engine_fixture.h"

namespace skyramp::testing {
namespace {

// The tests depend on these values. Prop stands at 350 degrees so that a turn to 10 crosses zero.
// Panel has scale 2 and scaleFrom 0.5, so it closes to 1, while Exit and Pause set no scaleFrom
// and close to 0. Toggler's click reaches Bound through id 7.
constexpr const char* scene = R"({"objects": [
  {"name": "Prop", "transform": {"position": [1, 2, 3], "rotation": [0, 350, 0], "scale": [0.1, 0.2, 0.3]},
   "components": [{"type": "Probe"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
    {"name": "Badge", "components": [
        {"type": "RectTransform", "fields": {"anchoredPosition": [10, 20]}},
        {"type": "Image", "fields": {"color": [1, 1, 1, 0.3], "fillAmount": 0.25}},
        {"type": "Text", "fields": {"color": [1, 1, 1, 0.9]}}]},
    {"name": "Panel", "transform": {"scale": [2, 2, 2]}, "components": [
        {"type": "RectTransform"}, {"type": "Image", "fields": {"color": [1, 1, 1, 0.8]}},
        {"type": "UiOpenClose", "fields": {"duration": 0.5, "scaleFrom": 0.5}}],
     "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
    {"name": "Pause", "active": false, "components": [
        {"type": "RectTransform"}, {"type": "Image"},
        {"type": "UiOpenClose", "fields": {"duration": 0.5, "startOpen": true, "openOnShow": true}}]},
    {"name": "Exit", "active": false, "components": [
        {"type": "RectTransform"}, {"type": "Image", "fields": {"color": [1, 1, 1, 0.6]}},
        {"type": "UiOpenClose", "fields": {"duration": 0.5}}]},
    {"name": "Toggler", "components": [{"type": "RectTransform"}, {"type": "Image"},
        {"type": "Button", "fields": {"onClick": [
            {"target": 7, "component": "UiOpenClose", "operation": "Toggle"}]}}]},
    {"id": 7, "name": "Bound", "components": [{"type": "RectTransform"}, {"type": "Image"},
        {"type": "UiOpenClose"}]}]}]})";

/// Angle in degrees between two rotations.
float degrees_between(const Quat& a, const Quat& b) {
    // The dot product of two unit quaternions is the cosine of half the angle between them. abs()
    // is needed because q and -q are the same rotation, and min() keeps a rounded value above 1
    // from making acos return NaN. For 350 and 10 degrees about one axis the dot is cos 170, its
    // absolute value cos 10, and the result 20.
    return glm::degrees(2 *
                        std::acos(std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))))));
}

// The parameters are copied into the coroutine frame, but what the pointers refer to must stay
// alive until the wait ends.
Sequence read_after(double seconds, const float* value, float* seen) {
    co_await wait_game(seconds);
    *seen = *value;
}

class TweenTest : public EngineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.load_json("Tweens", scene));
        // At 0.05 s a frame, 0.5 s is ten frames. The durations and the "one frame early" checks
        // below are chosen for this step.
        h.set_frame_seconds(0.05);
    }

public:
    // These helpers are public because the lambdas in cases() call them on a plain TweenTest&,
    // which a derived class may not do with protected members. They look objects up on each call,
    // so they stay right after the scene is reloaded.
    TweenSystem& tweens() { return h.engine().tweens(); }
    GameObject& prop() { return *h.find("Prop"); }
    Transform& prop_transform() { return prop().transform(); }
    // The result of the lookup is dereferenced unchecked, so the path must name an object that has
    // the component.
    Image& image(std::string_view path) { return *h.find(path)->get_component<Image>(); }
    Text& text(std::string_view path) { return *h.find(path)->get_component<Text>(); }
    UiOpenClose& panel(std::string_view path) { return *h.find(path)->get_component<UiOpenClose>(); }
    Image& badge_image() { return image("Canvas/Badge"); }
    Text& badge_text() { return text("Canvas/Badge"); }
    RectTransform& badge_rect() { return *h.find("Canvas/Badge")->get_component<RectTransform>(); }
};

/// One tweenable property: how to start a tween of it and how to read it, with its start and end values.
struct PropertyCase {
    const char* name;
    std::function<TweenId(TweenTest&, TweenSystem&, double, TweenOptions)> start;
    // Packs the property into a Vec4, whatever its type, so one test body can compare all the
    // cases.
    std::function<Vec4(TweenTest&)> read;
    // The start value must match the scene data. Unused components must be filled the same way as
    // in read, with zeros for vectors and with repeated copies for single numbers.
    Vec4 from, to;
};

class TweenProperties : public TweenTest {
protected:
    std::vector<PropertyCase> cases() {
        // Captured by value below, because the lambdas are called after this function has
        // returned.
        const Quat turned = quat_from_euler({10, 20, 30});
        return {
            {"scale",
             [](TweenTest& t, TweenSystem& s, double d, TweenOptions o) {
                 // Targets such as 0.7 and 2.9 have no exact binary form, so a last step that
                 // merely interpolates could miss by a rounding error. The tests compare with ==,
                 // which requires the target itself to be written.
                 return s.scale_to(t.prop(), {0.7f, 1.3f, 2.9f}, d, o);
             },
             [](TweenTest& t) { return Vec4(t.prop_transform().local_scale, 0); },
             {0.1f, 0.2f, 0.3f, 0},
             {0.7f, 1.3f, 2.9f, 0}},
            {"position",
             [](TweenTest& t, TweenSystem& s, double d, TweenOptions o) {
                 return s.move_to(t.prop(), {-4.1f, 0.3f, 7.7f}, d, o);
             },
             [](TweenTest& t) { return Vec4(t.prop_transform().local_position, 0); },
             {1, 2, 3, 0},
             {-4.1f, 0.3f, 7.7f, 0}},
            {"rotation",
             [turned](TweenTest& t, TweenSystem& s, double d, TweenOptions o) {
                 return s.rotate_to(t.prop(), turned, d, o);
             },
             [](TweenTest& t) {
                 // The raw components are compared, so the tween must end on the given quaternion
                 // itself; its negative, though the same rotation, would fail.
                 const Quat q = t.prop_transform().local_rotation;
                 return Vec4(q.x, q.y, q.z, q.w);
             },
             [] {
                 const Quat q = quat_from_euler({0, 350, 0});
                 return Vec4(q.x, q.y, q.z, q.w);
             }(),
             Vec4(turned.x, turned.y, turned.z, turned.w)},
            {"anchored position",
             [](TweenTest& t, TweenSystem& s, double d, TweenOptions o) {
                 return s.anchor_to(t.badge_rect(), {-33.3f, 71.1f}, d, o);
             },
             [](TweenTest& t) { return Vec4(t.badge_rect().anchoredPosition, 0, 0); },
             {10, 20, 0, 0},
             {-33.3f, 71.1f, 0, 0}},
            {"image alpha",
             [](TweenTest& t, TweenSystem& s, double d, TweenOptions o) {
                 return s.fade_to(t.badge_image(), 0.7f, d, o);
             },
             [](TweenTest& t) { return Vec4(t.badge_image().color.a); }, Vec4(0.3f), Vec4(0.7f)},
            {"text alpha",
             [](TweenTest& t, TweenSystem& s, double d, TweenOptions o) {
                 return s.fade_to(t.badge_text(), 0.1f, d, o);
             },
             [](TweenTest& t) { return Vec4(t.badge_text().color.a); }, Vec4(0.9f), Vec4(0.1f)},
            {"fill amount",
             [](TweenTest& t, TweenSystem& s, double d, TweenOptions o) {
                 return s.fill_to(t.badge_image(), 0.9f, d, o);
             },
             [](TweenTest& t) { return Vec4(t.badge_image().fillAmount); }, Vec4(0.25f), Vec4(0.9f)},
        };
    }
};

// The cases share one scene without a reload, which works because each one animates a property
// that the others leave alone.
TEST_F(TweenProperties, EachPropertyMovesOverItsDurationAndEndsExactlyOnTarget) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        int completions = 0;
        // The duration ends between two frames, so the last step overshoots it.
        c.start(*this, tweens(), 0.47, {.on_complete = [&] { ++completions; }});
        // Read before any frame has run, so starting a tween must not move the property.
        EXPECT_EQ(c.read(*this), c.from) << "a tween starts where the property stands";
        h.advance_game(0.25);
        const Vec4 midway = c.read(*this);
        EXPECT_NE(midway, c.from);
        EXPECT_NE(midway, c.to);
        // Game time is now 0.45 s, still under 0.47. The next frame reaches 0.50 and has to stop
        // on the target instead of running past it.
        h.advance_game(0.2);
        EXPECT_NE(c.read(*this), c.to) << "not there a frame early";
        EXPECT_EQ(completions, 0);
        h.advance_game(0.05);
        EXPECT_EQ(c.read(*this), c.to);
        EXPECT_EQ(completions, 1);
        h.advance_game(0.5);
        EXPECT_EQ(completions, 1) << "completes once";
        EXPECT_EQ(tweens().count(), 0u);
    }
}

TEST_F(TweenProperties, ZeroDurationWritesTheTargetAndCompletesAtOnce) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        int completions = 0;
        const TweenId id = c.start(*this, tweens(), 0, {.on_complete = [&] { ++completions; }});
        // Id 0 stands for no running tween: the target was written and the callback called before
        // start returned.
        EXPECT_EQ(id, 0u);
        EXPECT_EQ(c.read(*this), c.to);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(tweens().count(), 0u);
    }
}

TEST_F(TweenProperties, RealTimeTweensRunAtTimeScaleZeroWhileGameTimeTweensFreeze) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        for (TweenClock clock : {TweenClock::game, TweenClock::real}) {
            // Reloads the scene by hand, since the previous pass has left the property at its
            // target and both clocks must begin from the start value.
            SetUp();
            h.engine().time().set_time_scale(0);
            c.start(*this, tweens(), 0.5, {.clock = clock});
            h.advance_real(1);
            EXPECT_EQ(c.read(*this), clock == TweenClock::real ? c.to : c.from);
            h.engine().time().set_time_scale(1);
            // Lets the frozen game tween run its full length, and checks that the real-time one,
            // already finished, stays on its target.
            h.advance_game(0.5);
            EXPECT_EQ(c.read(*this), c.to);
        }
    }
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndEveryEaseEndsOnZeroAndOne) {
    tweens().fade_to(badge_image(), 1.3f, 1.0);  // from 0.3: one unit of travel
    h.advance_game(0.5);
    // Out-quad at half time is 1 - 0.5 * 0.5 = 0.75 of the one unit of travel, giving 1.05. An
    // alpha above 1 is expected to be stored as it is.
    EXPECT_NEAR(badge_image().color.a, 0.3f + 0.75f, 1e-4) << "out-quad is three quarters there at half time";
    for (Ease e : {Ease::linear, Ease::in_quad, Ease::out_quad, Ease::in_out_quad, Ease::out_back}) {
        EXPECT_EQ(eased(e, 0), 0.0f);
        EXPECT_EQ(eased(e, 1), 1.0f);
    }
    EXPECT_EQ(eased(Ease::linear, 0.3f), 0.3f);
    EXPECT_GT(eased(Ease::out_back, 0.8f), 1.0f) << "out-back overshoots before settling";
}

TEST_F(TweenTest, SequenceWaitingAsLongAsATweenSeesItsEndValue) {
    float seen = -1;
    tweens().fade_to(badge_image(), 0.7f, 0.5);
    // Both last 0.5 s and end in the same frame, so the tween must be advanced before the sequence
    // resumes. The value is read once, at that moment, so a late write by the tween could not hide
    // a wrong order.
    prop().get_component<Probe>()->start_sequence(read_after(0.5, &badge_image().color.a, &seen));
    h.advance_game(0.6);
    EXPECT_EQ(seen, 0.7f);
}

TEST_F(TweenTest, RotationTakesTheShortWayRoundFrom350To10Degrees) {
    const Quat from = prop_transform().local_rotation;
    const Quat to = quat_from_euler({0, 10, 0});
    tweens().rotate_to(prop(), to, 1.0, {.ease = Ease::linear});
    float widest = 0;
    for (int i = 0; i < 20; ++i) {
        h.frame();
        // Tracks the greatest distance from the start. It grows to the full 20 degrees, which
        // rules out a jump as well as a turn the other way.
        widest = std::max(widest, degrees_between(prop_transform().local_rotation, from));
        // Measured from no rotation at all, the short way stays within 10 degrees on both sides.
        // The extra 0.01 allows for float rounding.
        EXPECT_LE(degrees_between(prop_transform().local_rotation, Quat(1, 0, 0, 0)), 10.01f)
            << "the short way passes through 0 degrees, never through 180";
    }
    EXPECT_NEAR(widest, 20.0f, 0.01f);
    EXPECT_EQ(prop_transform().local_rotation, to);
}

TEST_F(TweenTest, AxisRotateToIsLinearInGameTimeAndTakesTheShortWay) {
    // Called without options, so this checks the defaults: linear easing and game time. From 350
    // to 10 the half-way angle is 0.
    tweens().rotate_axis_to(prop(), Axis::y, 10, 1.0);
    h.advance_game(0.5);
    EXPECT_LT(degrees_between(prop_transform().local_rotation, Quat(1, 0, 0, 0)), 0.01f) << "half way is 0";
    h.engine().time().set_time_scale(0);
    h.advance_real(1);
    EXPECT_LT(degrees_between(prop_transform().local_rotation, Quat(1, 0, 0, 0)), 0.01f) << "game time";
    h.engine().time().set_time_scale(1);
    h.advance_game(0.5);
    EXPECT_LT(degrees_between(prop_transform().local_rotation, quat_from_euler({0, 10, 0})), 0.01f);
}

TEST_F(TweenTest, AxisTweensStartedTogetherCombineIntoOneRotation) {
    // Clears the scene's 350 degrees about y, so the expected angles are plain fractions of the
    // targets.
    prop_transform().set_local_euler({0, 0, 0});
    tweens().rotate_axis_to(prop(), Axis::x, 30, 1.0);
    tweens().rotate_axis_to(prop(), Axis::y, 60, 1.0);
    tweens().rotate_axis_to(prop(), Axis::z, 90, 2.0);
    h.advance_game(0.5);
    // After 0.5 s the x and y turns are half done, at 15 and 30, and the slower z turn is a
    // quarter done, at 22.5. The three are combined as Euler angles, not as separate rotations
    // applied one after another.
    EXPECT_LT(degrees_between(prop_transform().local_rotation, quat_from_euler({15, 30, 22.5f})), 0.01f);
    // The x and y tweens end a second before z. Their angles must be held until then for the exact
    // match below.
    h.advance_game(1.5);
    EXPECT_EQ(prop_transform().local_rotation, quat_from_euler({30, 60, 90}));
}

TEST_F(TweenTest, NewTweenOfAPropertyReplacesTheRunningOneWhichNeverCompletes) {
    bool first_done = false;
    tweens().scale_to(prop(), Vec3(5), 1.0, {.on_complete = [&] { first_done = true; }});
    tweens().fade_to(badge_image(), 1, 1.0);  // another target keeps its tween
    h.advance_game(0.5);
    tweens().scale_to(prop(), Vec3(2), 1.0);
    tweens().rotate_axis_to(prop(), Axis::y, 90, 1.0);  // another property of the same target runs on
    // 2.5 s have passed since the first scale tween began, well beyond its 1 s, so its callback
    // would have run had it merely been hidden behind the new one.
    h.advance_game(2);
    EXPECT_FALSE(first_done);
    EXPECT_EQ(prop_transform().local_scale, Vec3(2));
    EXPECT_LT(degrees_between(prop_transform().local_rotation, quat_from_euler({0, 90, 0})), 0.01f);
    EXPECT_EQ(badge_image().color.a, 1.0f);
}

TEST_F(TweenTest, KillStopsTweensWhereTheyStandWithoutCompleting) {
    bool done = false;
    tweens().move_to(prop(), {9, 9, 9}, 1.0, {.on_complete = [&] { done = true; }});
    const TweenId fade = tweens().fade_to(badge_image(), 1, 1.0, {.on_complete = [&] { done = true; }});
    h.advance_game(0.5);
    // The two forms of kill: by target, which ends what runs on that object, and by id, which ends
    // a single tween.
    tweens().kill(prop());
    tweens().kill(fade);
    EXPECT_FALSE(tweens().is_tweening(prop()));
    // Read after the kill and compared a second later, so neither a jump to the target nor further
    // movement goes unnoticed.
    const Vec3 stopped_at = prop_transform().local_position;
    const float alpha = badge_image().color.a;
    h.advance_game(1);
    EXPECT_EQ(prop_transform().local_position, stopped_at);
    EXPECT_EQ(badge_image().color.a, alpha);
    EXPECT_FALSE(done);
    EXPECT_EQ(tweens().count(), 0u);
}

TEST_F(TweenTest, HiddenTargetKeepsTweening) {
    tweens().scale_to(prop(), Vec3(4), 0.5);
    h.frame();
    // Unlike sequences, which stop when their object is hidden, a tween runs on and reaches its
    // target.
    prop().set_active(false);
    h.advance_game(1);
    EXPECT_EQ(prop_transform().local_scale, Vec3(4));
}

TEST_F(TweenTest, DestroyedTargetEndsQuietly) {
    bool done = false;
    // The log length is compared at the end, so an error or warning about the lost targets fails
    // the test.
    const size_t log_lines = h.log().lines.size();
    tweens().scale_to(prop(), Vec3(4), 0.5, {.on_complete = [&] { done = true; }});
    tweens().fade_to(badge_text(), 0, 0.5, {.on_complete = [&] { done = true; }});
    // One frame puts both tweens in mid-run before their targets go.
    h.frame();
    h.engine().destroy(prop());
    h.engine().destroy(*h.find("Canvas/Badge"));
    h.advance_game(1);
    EXPECT_FALSE(done);
    EXPECT_EQ(tweens().count(), 0u);
    EXPECT_EQ(h.log().lines.size(), log_lines);
}

TEST_F(TweenTest, CompletionMayStartTheNextTween) {
    tweens().move_to(prop(), {0, 0, 0}, 0.5, {.on_complete = [&] {
                         // Starts a tween of the same property on the same target from inside the
                         // callback of the one just finishing, so the system must cope with its
                         // set of tweens changing during an update.
                         tweens().move_to(prop(), {0, 5, 0}, 0.5);
                     }});
    h.advance_game(0.5);
    // The follow-up began in this very frame, yet the position still stands exactly on the first
    // target: a new tween does not move until the next frame.
    EXPECT_EQ(prop_transform().local_position, Vec3(0, 0, 0));
    h.advance_game(0.5);
    EXPECT_EQ(prop_transform().local_position, Vec3(0, 5, 0));
}

// ---- open/close animation ------------------------------------------------------------------------

class OpenCloseTest : public TweenTest {
protected:
    // Checks the scale and the image of the named object itself; texts and children have to be
    // checked separately. The comparison is exact, so a play must have ended or not yet begun.
    void expect_look(std::string_view path, Vec3 scale, float image_alpha) {
        EXPECT_EQ(h.find(path)->transform().local_scale, scale);
        EXPECT_EQ(image(path).color.a, image_alpha);
    }
};

TEST_F(OpenCloseTest, StartsClosedAndEachToggleFlipsBetweenOpenAndClosedLooks) {
    // The closed scale is the authored 2 times scaleFrom 0.5. The authored scale 2 and alpha 0.8
    // are the open look, which the component must remember while it shows the closed one.
    expect_look("Canvas/Panel", Vec3(1), 0);
    EXPECT_EQ(text("Canvas/Panel/Label").color.a, 0.0f) << "children's texts fade too";
    EXPECT_FALSE(panel("Canvas/Panel").is_open());

    panel("Canvas/Panel").toggle();
    // The state flips as soon as toggle() is called, while the look follows over the next 0.5 s.
    EXPECT_TRUE(panel("Canvas/Panel").is_open());
    h.advance_real(0.5);
    expect_look("Canvas/Panel", Vec3(2), 0.8f);
    EXPECT_EQ(text("Canvas/Panel/Label").color.a, 1.0f);

    panel("Canvas/Panel").toggle();
    EXPECT_FALSE(panel("Canvas/Panel").is_open());
    h.advance_real(0.5);
    expect_look("Canvas/Panel", Vec3(1), 0);
    EXPECT_TRUE(h.shown("Canvas/Panel")) << "closing leaves hiding to the caller";
}

TEST_F(OpenCloseTest, ToggleDuringAPlayTurnsItRoundFromWhereItStands) {
    panel("Canvas/Panel").toggle();
    h.advance_real(0.2);
    // A copy taken partway through opening. One frame after turning round the scale must be below
    // it, but the play may not jump back to the fully open look first.
    const Vec3 part_open = h.find("Canvas/Panel")->transform().local_scale;
    panel("Canvas/Panel").toggle();
    h.frame();
    EXPECT_LT(h.find("Canvas/Panel")->transform().local_scale.x, part_open.x);
    h.advance_real(0.5);
    expect_look("Canvas/Panel", Vec3(1), 0);
}

TEST_F(OpenCloseTest, RunsInRealTimeWhilePaused) {
    h.engine().time().set_time_scale(0);
    panel("Canvas/Panel").open();
    h.advance_real(0.5);
    expect_look("Canvas/Panel", Vec3(2), 0.8f);
}

TEST_F(OpenCloseTest, PanelToggledOpenWhileHiddenShowsOpen) {
    // Toggled while the object is inactive; the open state must survive until it is shown.
    panel("Canvas/Exit").toggle();
    h.find("Canvas/Exit")->set_active(true);
    h.advance_real(0.5);
    expect_look("Canvas/Exit", Vec3(1), 0.6f);
    panel("Canvas/Exit").toggle();
    // Hidden straight after the toggle, before a frame has run. The panel must still arrive at its
    // closed look, so that it does not flash open when next shown.
    h.find("Canvas/Exit")->set_active(false);
    h.advance_real(0.5);
    expect_look("Canvas/Exit", Vec3(0), 0);
}

TEST_F(OpenCloseTest, OpenOnShowReplaysTheOpeningEachTimeItIsShown) {
    for (int show = 0; show < 2; ++show) {
        SCOPED_TRACE(show);
        h.find("Canvas/Pause")->set_active(true);
        EXPECT_TRUE(panel("Canvas/Pause").is_open());
        // Showing it puts the panel in its closed look at once, before any frame, although it is
        // already open by state and startOpen is set. Otherwise the full panel could be seen for a
        // moment before the opening plays.
        expect_look("Canvas/Pause", Vec3(0), 0);
        h.advance_real(0.5);
        expect_look("Canvas/Pause", Vec3(1), 1);
        // Closes the panel before hiding it, so the second pass proves that showing it opens it
        // again whatever state it was left in.
        panel("Canvas/Pause").toggle();
        EXPECT_FALSE(panel("Canvas/Pause").is_open());
        h.advance_real(0.5);
        h.find("Canvas/Pause")->set_active(false);
    }
}

TEST_F(OpenCloseTest, ToggleIsBindableFromSceneData) {
    EXPECT_FALSE(panel("Canvas/Bound").is_open());
    // The click runs the onClick entry from the scene data, which finds the component and its
    // Toggle operation by name. The state is checked without running a frame, as it changes at
    // once.
    ASSERT_TRUE(h.click("Canvas/Toggler"));
    EXPECT_TRUE(panel("Canvas/Bound").is_open());
    ASSERT_TRUE(h.click("Canvas/Toggler"));
    EXPECT_FALSE(panel("Canvas/Bound").is_open());
}

TEST_F(OpenCloseTest, DestroyedPanelEndsItsPlayQuietly) {
    const size_t log_lines = h.log().lines.size();
    panel("Canvas/Panel").toggle();
    // One frame gets the opening under way, so the panel is destroyed in the middle of its play,
    // with its child's text fading too.
    h.frame();
    h.engine().destroy(*h.find("Canvas/Panel"));
    h.advance_real(1);
    EXPECT_EQ(tweens().count(), 0u);
    EXPECT_EQ(h.log().lines.size(), log_lines);
}

}  // namespace
}  // namespace skyramp::testing
