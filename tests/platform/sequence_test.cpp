// Timed sequences and delayed calls: clocks, stopping by hide and destroy, fresh starts on show.
#include <gmock/gmock.h>

#include "tests/support/engine_fixture.h"

namespace skyramp::testing {
namespace {

using ::testing::ElementsAre;

/// Runs a sequence from a lambda so each test can write its own steps.
class Runner : public Component {
public:
    // The coroutine reads its lambda's captures through the closure kept here, not from its own
    // frame, so body must stay in place, unreplaced, while a sequence made from it is still alive.
    std::function<Sequence(Runner&)> body;
    bool start_on_enable = false;
    std::vector<std::string> steps;
    void on_enable() override {
        // The flag is false while the component is being added, so a body that is not yet set is
        // not called. A test sets the flag later and then hides and shows the object.
        if (start_on_enable) start_sequence(body(*this), "on_enable");
    }
    void run() { start_sequence(body(*this), "run"); }
};

class SequenceTest : public EngineTest {
protected:
    // Builds a new object in the active scene and returns its component by reference. The scene
    // owns it, so the reference dangles once the object is destroyed; a test that destroys it
    // keeps a Ref instead.
    Runner& runner(std::function<Sequence(Runner&)> body, const std::string& name = "R") {
        GameObject& g = h.engine().scenes().active().create(name);
        auto& r = g.add_component<Runner>();
        r.body = std::move(body);
        return r;
    }
};

TEST_F(SequenceTest, FirstStepRunsAtOnceAndWaitsEndInALaterFrame) {
    auto& r = runner([](Runner& self) -> Sequence {
        self.steps.push_back("first");
        // A zero wait still suspends: run() returns with just "first" recorded, and the next entry
        // comes with the following frame.
        co_await wait_game(0);
        self.steps.push_back("after zero wait");
        co_await next_frame();
        self.steps.push_back("next frame");
    });
    r.run();
    EXPECT_THAT(r.steps, ElementsAre("first"));
    h.frame();
    EXPECT_THAT(r.steps, ElementsAre("first", "after zero wait"));
    h.frame();
    EXPECT_THAT(r.steps, ElementsAre("first", "after zero wait", "next frame"));
    EXPECT_EQ(h.engine().sequences().count(), 0u) << "a finished sequence is released";
}

TEST_F(SequenceTest, GameWaitsFreezeAtTimeScaleZeroWhileRealWaitsRun) {
    auto& game = runner(
        [](Runner& self) -> Sequence {
            co_await wait_game(1.0);
            self.steps.push_back("game");
        },
        "Game");
    auto& real = runner(
        [](Runner& self) -> Sequence {
            co_await wait_real(1.0);
            self.steps.push_back("real");
        },
        "Real");
    game.run();
    real.run();
    // The scale drops to 0 after both waits have begun, so this also shows that a change of scale
    // reaches waits already under way.
    h.engine().time().set_time_scale(0);
    h.advance_real(5.0);
    EXPECT_TRUE(game.steps.empty());
    EXPECT_THAT(real.steps, ElementsAre("real"));
    h.engine().time().set_time_scale(1);
    // 0.95 s is just short of the 1 s wait, so had any of the 5 paused seconds counted, "game"
    // would show here. The next 0.1 s brings the sum to 1.05 s and ends it.
    h.advance_game(0.95);
    EXPECT_TRUE(game.steps.empty()) << "game time stood still while paused";
    h.advance_game(0.1);
    EXPECT_THAT(game.steps, ElementsAre("game"));
}

TEST_F(SequenceTest, GameStepIsCappedSoALongFrameCannotSkipTime) {
    h.set_frame_seconds(2.0);
    h.frame();
    // The 2 s frame moves game time by the cap of 1/3 s, while the real clock takes the full 2 s.
    EXPECT_NEAR(h.engine().time().delta(), 1.0 / 3.0, 1e-9);
    EXPECT_NEAR(h.engine().time().real_delta(), 2.0, 1e-9);
}

TEST_F(SequenceTest, HideStopsSequencesAndTheNextShowStartsAFreshOne) {
    int resumed = 0;
    auto& r = runner([&resumed](Runner& self) -> Sequence {
        self.steps.push_back("begin");
        co_await wait_game(0.5);
        ++resumed;
    });
    // The object is already shown at this point, so it has to be hidden and shown again before
    // on_enable sees the flag.
    r.start_on_enable = true;
    r.game_object().set_active(false);
    r.game_object().set_active(true);
    EXPECT_EQ(h.engine().sequences().count(), 1u);
    r.game_object().set_active(false);
    EXPECT_EQ(h.engine().sequences().count(), 0u) << "hiding destroys the frame at once";
    // Twice the 0.5 s wait passes while hidden, so a sequence that had merely been paused or kept
    // would have raised resumed by now.
    h.advance_game(1.0);
    EXPECT_EQ(resumed, 0);
    r.game_object().set_active(true);
    h.advance_game(1.0);
    EXPECT_EQ(resumed, 1);
    EXPECT_THAT(r.steps, ElementsAre("begin", "begin"));
}

/// Counts live frames, to prove frames are destroyed, not leaked or resumed.
struct FrameGuard {
    // Refers to a counter owned by the test, which must outlive the coroutine frame because the
    // destructor writes to it.
    int& live;
    explicit FrameGuard(int& l) : live(l) { ++live; }
    ~FrameGuard() { --live; }
};

TEST_F(SequenceTest, StepThatHidesOrDestroysItsOwnObjectFinishesAndNeverResumes) {
    for (const bool destroy : {false, true}) {
        int live = 0;
        auto& r = runner(
            [&live, destroy](Runner& self) -> Sequence {
                // A local of the coroutine lives in its frame, so its destructor runs when the
                // frame is destroyed, even if the body never gets to its end. The counter is 1
                // while the sequence is suspended and 0 once the frame is gone.
                FrameGuard guard(live);
                co_await next_frame();
                self.steps.push_back("before");
                // Both branches stop the sequence from inside its own running step. The frame
                // cannot be freed while its code executes, so it goes at the next co_await. The
                // write to self.steps below also needs the component to stay in memory until then,
                // even after destroy().
                if (destroy)
                    self.engine().destroy(self.game_object());
                else
                    self.game_object().set_active(false);
                self.steps.push_back("after");  // the step runs to its end
                co_await next_frame();
                self.steps.push_back("resumed");
            },
            destroy ? "Destroyed" : "Hidden");
        // After a destroy the plain reference r dangles, so from here on the test reaches the
        // component through this handle, which turns null.
        Ref<Runner> handle(&r);
        r.run();
        h.frame();
        EXPECT_EQ(live, 0) << "frame destroyed when the step suspended, destroy=" << destroy;
        if (!destroy) {
            EXPECT_THAT(r.steps, ElementsAre("before", "after"));
        }
        // Extra frames give a sequence that was wrongly kept the chance to add "resumed".
        h.frames(3);
        EXPECT_EQ(handle.get() == nullptr, destroy);
        if (handle) {
            EXPECT_THAT(handle->steps, ElementsAre("before", "after"));
        }
    }
}

TEST_F(SequenceTest, StepThatHidesItsObjectThroughAnEventStopsThere) {
    auto& r = runner([](Runner& self) -> Sequence {
        self.steps.push_back("fire");
        // The hide arrives indirectly, through the listener bound to onFire below, while this step
        // is still on the call stack. The step carries on to its co_await, so "after fire" is
        // recorded but "resumed" is not.
        self.game_object().get_component<Probe>()->Fire();
        self.steps.push_back("after fire");
        co_await next_frame();
        self.steps.push_back("resumed");
    });
    auto& p = r.game_object().add_component<Probe>();
    // The binding names its target and operation as text, and a value in the returned optional
    // means that it failed. Without a working binding the object would not be hidden.
    ASSERT_FALSE(p.onFire.bind({&r.game_object(), "GameObject", "SetActive", false}).has_value());
    r.run();
    h.frames(2);
    EXPECT_THAT(r.steps, ElementsAre("fire", "after fire"));
    EXPECT_EQ(h.engine().sequences().count(), 0u);
}

TEST_F(SequenceTest, NestedSequenceRunsInlineAndDiesWithItsParent) {
    int live = 0;
    // Kept in a named local because the nested coroutine reaches live through this closure; a
    // temporary lambda would be gone before the wait ended.
    auto inner = [&live](Runner& self) -> Sequence {
        FrameGuard guard(live);
        self.steps.push_back("inner start");
        co_await wait_game(1.0);
        self.steps.push_back("inner end");
    };
    auto& r = runner([&inner](Runner& self) -> Sequence {
        // Awaiting a sequence starts it at once, so "inner start" is there when run() returns. The
        // outer body goes on in the same frame in which the inner one ends.
        co_await inner(self);
        self.steps.push_back("outer end");
    });
    r.run();
    EXPECT_THAT(r.steps, ElementsAre("inner start"));
    h.advance_game(1.1);
    EXPECT_THAT(r.steps, ElementsAre("inner start", "inner end", "outer end"));
    // The first run has finished and brought live back to 0. This second one leaves the inner
    // frame suspended, and hiding the object must destroy it along with the outer frame.
    r.run();
    r.game_object().set_active(false);
    EXPECT_EQ(live, 0);
}

TEST_F(SequenceTest, EndOfFrameResumesAfterLateUpdateInTheSameFrame) {
    auto& p = h.engine().scenes().active().create("P").add_component<Probe>();
    p.record_updates = true;
    auto& r = runner([](Runner&) -> Sequence {
        co_await end_of_frame();
        journal().push_back("end of frame");
        co_await end_of_frame();
        journal().push_back("end of next frame");
    });
    // Run one frame and drop its entries, so the journal starts empty for the frames under test.
    h.frame();
    journal().clear();
    r.run();
    h.frame();
    // The single "probe.fixed" relies on the fixture's default frame length making one fixed step
    // due per frame.
    EXPECT_THAT(journal(), ElementsAre("probe.fixed", "probe.update", "probe.late", "end of frame"));
    journal().clear();
    // The second end_of_frame() was awaited during the end of the previous frame, and it must wait
    // for the next one instead of resuming in the same pass.
    h.frame();
    EXPECT_THAT(journal(), ElementsAre("probe.fixed", "probe.update", "probe.late", "end of next frame"));
}

TEST_F(SequenceTest, InvokesRunOnGameTimeRepeatAndCancel) {
    auto& r = runner([](Runner&) -> Sequence { co_return; });
    int once = 0, repeated = 0;
    r.invoke([&] { ++once; }, 2.0);
    r.invoke_repeating([&] { ++repeated; }, 0.1, 0.1);
    h.engine().time().set_time_scale(0);
    h.advance_real(3.0);
    EXPECT_EQ(once + repeated, 0) << "delayed calls follow game time";
    h.engine().time().set_time_scale(1);
    h.advance_game(1.0);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(repeated, 10) << "at 0.1, 0.2, ... 1.0 s";
    // Game time is now 2.05 s: past the single call at 2.0 and the repeat at 2.0, but short of the
    // repeat at 2.1, so the count is exactly 20.
    h.advance_game(1.05);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 20);
    r.cancel_invokes();
    h.advance_game(1.0);
    EXPECT_EQ(repeated, 20);
    EXPECT_FALSE(r.is_invoking());
}

// Waits are measured on exact clocks: a wait of k frame steps ends on the k-th frame at any common rate,
// alone or chained, however long the game has run before it.
struct WaitCase {
    const char* name;
    WaitKind clock;
    // An integer divisor instead of a fraction, so the expected frames can be worked out in whole
    // numbers.
    int slow_down;              ///< the time scale is 1 / slow_down
    std::vector<int> waits_ms;  ///< waited one after the other
};

const WaitCase wait_cases[] = {
    {"game_0_3s", WaitKind::game, 1, {300}},
    {"game_1s", WaitKind::game, 1, {1000}},
    {"game_2_3s", WaitKind::game, 1, {2300}},
    {"real_0_3s", WaitKind::real, 1, {300}},
    {"real_2_3s", WaitKind::real, 1, {2300}},
    {"game_chain", WaitKind::game, 1, {300, 300, 1000, 2300, 100, 700}},
    {"real_chain", WaitKind::real, 1, {2000, 4000, 8000, 16000, 32000, 60000}},
    {"game_at_half_scale", WaitKind::game, 2, {300, 1000, 2300}},
    {"real_at_half_scale", WaitKind::real, 2, {300, 1000, 2300}},
};

// GoogleTest finds this overload through the namespace of WaitCase and prints the name in failure
// messages instead of raw bytes.
void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

class WaitFrameTest : public SequenceTest, public ::testing::WithParamInterface<std::tuple<int, WaitCase>> {
protected:
    /// Frames run before the wait starts, so the clocks already hold a long sum of frame steps.
    static constexpr int lead_in_frames = 1237;
};

TEST_P(WaitFrameTest, EachWaitEndsOnTheFrameItsLengthCovers) {
    const auto& [fps, c] = GetParam();
    // Rate and scale are set before the lead-in, so both clocks have added up 1237 steps of this
    // very size when the first wait starts.
    h.set_frame_seconds(1.0 / fps);
    h.engine().time().set_time_scale(1.0 / c.slow_down);
    h.frames(lead_in_frames);
    std::vector<std::uint64_t> ended, expected;
    auto& r = runner([&](Runner& self) -> Sequence {
        for (int ms : c.waits_ms) {
            co_await (c.clock == WaitKind::game ? wait_game(ms / 1000.0) : wait_real(ms / 1000.0));
            ended.push_back(self.engine().time().frame());
        }
    });
    std::uint64_t frame = lead_in_frames;
    // A slower time scale stretches game waits only; real waits must end on the same frame as at
    // full speed.
    const int game_slow_down = c.clock == WaitKind::game ? c.slow_down : 1;
    // Each wait is rounded up separately, because the next one starts on the frame where the last
    // one ended. At 144 fps, 300 ms is 43.2 frames and takes 44, so two in a row take 88 frames,
    // not the 87 that a single 600 ms wait would.
    for (int ms : c.waits_ms) {
        // ceil(ms * fps * slow_down / 1000): whole frames until the wanted time is reached or passed
        frame += (static_cast<std::uint64_t>(ms) * fps * game_slow_down + 999) / 1000;
        expected.push_back(frame);
    }
    r.run();
    // Two frames more than needed, so a wait that ends one frame late is recorded and shows up as
    // a wrong number rather than a missing one.
    h.frames(static_cast<int>(expected.back() - lead_in_frames) + 2);
    EXPECT_EQ(ended, expected);
}

INSTANTIATE_TEST_SUITE_P(Rates, WaitFrameTest,
                         ::testing::Combine(::testing::Values(60, 30, 50, 144),
                                            ::testing::ValuesIn(wait_cases)),
                         [](const auto& info) {
                             // GoogleTest wants unique names made of letters, digits and
                             // underscores, such as game_0_3s_at_60fps.
                             return std::get<1>(info.param).name + std::string("_at_") +
                                    std::to_string(std::get<0>(info.param)) + "fps";
                         });

class FrameRateTest : public SequenceTest, public ::testing::WithParamInterface<int> {};

TEST_P(FrameRateTest, InvokeRepeatingCallsOnTheFrameOfEachInterval) {
    const int fps = GetParam();
    h.set_frame_seconds(1.0 / fps);
    h.frames(311);
    auto& r = runner([](Runner&) -> Sequence { co_return; });
    std::vector<std::uint64_t> called, expected;
    r.invoke_repeating([&] { called.push_back(h.engine().time().frame()); }, 0.1, 0.1);
    // The n-th call is due at n tenths of a second from the start, rounded up to a frame, and not
    // at a rounded interval after the previous call. At 144 fps the first two fall 15 and 29
    // frames in; adding 15 each time would drift.
    for (std::uint64_t n = 1; n <= 100; ++n) expected.push_back(311 + (n * fps + 9) / 10);
    h.frames(static_cast<int>(expected.back() - 311));
    // The callback writes to locals of this test, so it is cancelled before they go out of scope.
    r.cancel_invokes();
    EXPECT_EQ(called, expected);
}

TEST_P(FrameRateTest, GameWaitHeldAtTimeScaleZeroEndsOnTimeAfterThePause) {
    const int fps = GetParam();
    h.set_frame_seconds(1.0 / fps);
    std::vector<std::uint64_t> ended;
    auto& r = runner([&](Runner& self) -> Sequence {
        co_await wait_game(0.3);
        ended.push_back(self.engine().time().frame());
    });
    h.frames(5);
    r.run();  // 0.3 s: 5 frames of game time before the pause, the rest after it
    h.frames(5);
    h.engine().time().set_time_scale(0);
    h.frames(500);
    EXPECT_TRUE(ended.empty());
    h.engine().time().set_time_scale(1);
    // More frames than the wait still needs. At 60 fps it needs 18 in all and has had 5, so it
    // ends 13 frames into these 19, on frame 5 + 500 + 18 = 523.
    h.frames(3 * fps / 10 + 1);
    EXPECT_THAT(ended, ElementsAre(static_cast<std::uint64_t>(5 + 500 + (3 * fps + 9) / 10)));
}

INSTANTIATE_TEST_SUITE_P(Rates, FrameRateTest, ::testing::Values(60, 30, 50, 144),
                         [](const auto& info) { return std::to_string(info.param) + "fps"; });

}  // namespace
}  // namespace skyramp::testing
