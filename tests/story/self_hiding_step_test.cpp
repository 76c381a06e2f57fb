// A sequence step that hides or destroys its own object runs to the end of that step, then the sequence
// stops: nothing resumes and nothing touches the freed frame (run under AddressSanitizer too).
#include <gtest/gtest.h>

#include "platform/core/bindable_event.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "tests/story/story_fixture.h"

namespace skyramp::testing {
namespace {

enum class Ending { hide, destroy, hide_through_event };

/// What the test reads after the owner may be gone.
struct Notes {
    bool step_finished = false;
    bool resumed = false;
};

class SelfEnder : public Component {
public:
    SelfEnder(Ending ending, Notes& notes) : ending_(ending), notes_(notes) {}
    void on_enable() override { start_sequence(run(), "self ender"); }
    CustomEvents ended;

private:
    Sequence run() {
        co_await wait_game(0.1);
        end_own_object();
        // Still inside the step: the frame and this component are alive here.
        std::string still_here(64, 'x');
        notes_.step_finished = still_here.size() == 64 && game_object().name == "Owner";
        co_await wait_game(0.1);
        notes_.resumed = true;
    }
    void end_own_object() {
        switch (ending_) {
            case Ending::hide:
                game_object().set_active(false);
                break;
            case Ending::destroy:
                engine().destroy(game_object());
                break;
            case Ending::hide_through_event:
                ended.invoke();
                break;
        }
    }
    Ending ending_;
    Notes& notes_;
};

class SelfHidingStepTest : public StoryTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(SelfHidingStepTest, TheStepCompletesAndNothingResumes) {
    ASSERT_TRUE(h.load_json("Empty", R"({"objects": [{"name": "Owner"}]})"));
    Notes notes;
    GameObject& owner = at("Owner");
    auto& ender = owner.add_component<SelfEnder>(GetParam(), notes);
    ender.ended.add_listener([&owner] { owner.set_active(false); });
    owner.set_active(false);
    owner.set_active(true);
    ASSERT_EQ(h.engine().sequences().count(), 1u);
    h.advance_game(0.5);
    EXPECT_TRUE(notes.step_finished);
    EXPECT_FALSE(notes.resumed);
    EXPECT_EQ(h.engine().sequences().count(), 0u) << "the frame is gone";
    EXPECT_EQ(h.find("Owner") == nullptr, GetParam() == Ending::destroy);
}

INSTANTIATE_TEST_SUITE_P(Endings, SelfHidingStepTest,
                         ::testing::Values(Ending::hide, Ending::destroy, Ending::hide_through_event));

}  // namespace
}  // namespace skyramp::testing
