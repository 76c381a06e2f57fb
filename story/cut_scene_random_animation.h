#pragma once
// Bystanders' idle variety: every 7 s of game time writes a new whole number from 1 to 4, never the one it
// read before, into its animation controller's integer "Counter"; a Counter that reads 0 gets one at once.
// The draws come from a stream of its own, seeded by the object's path: props of a cutscene must not shift
// the draws the level's hazards take from the engine's, and a run still repeats draw for draw.

#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/random.h"

namespace skyramp {

class CutSceneRandomAnimation : public Component {
public:
    static constexpr double cycle_seconds = 7.0;
    static constexpr int highest = 4;
    static constexpr const char* parameter = "Counter";

    static void describe(Describer<CutSceneRandomAnimation>& d);
    /// Takes the own controller and starts the cycle; without an integer "Counter" nothing happens.
    void start() override;

private:
    Sequence cycle();
    [[nodiscard]] int draw_other_than(int previous);

    Ref<Animator> Anim;
    int Previous = 0;
    Random draws_;
};

}  // namespace skyramp
