/*
 * Each run keeps its own progress outside the sequence that plays it, so a stopped sequence can be
 * replaced by a new one. pause banks the elapsed time, resume launches a new sequence from it, and
 * the round number tells an outdated sequence to end. The owner must forward its disable and
 * enable for this to work.
 */
#include "world/timeline.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/engine.h"

namespace skyramp {

void Timeline::start(Component& owner, std::vector<double> offsets, Step step) {
    std::erase_if(runs_, [](const auto& r) { return r->next >= r->at.size(); });
    auto run = std::make_shared<Run>();
    run->at = std::move(offsets);
    run->step = std::move(step);
    runs_.push_back(run);
    // While the owner is hidden the run is only stored; resume launches it at the next show.
    if (owner.active_and_enabled()) launch(owner, run);
}

void Timeline::pause(const Component& owner) {
    const double now = owner.engine().time().game_time();
    for (auto& run : runs_) {
        if (!run->live) continue;
        // With offsets {3, 5, 8}, a hide 1 s after the first step banks 4 s, so the next show
        // waits 1 s for the second.
        run->progress += now - run->since;
        run->since = now;
        run->live = false;
    }
}

void Timeline::resume(Component& owner) {
    std::erase_if(runs_, [](const auto& r) { return r->next >= r->at.size(); });
    // Live runs are skipped, since a second launch would supersede a sequence that is already
    // playing.
    for (auto& run : runs_)
        if (!run->live) launch(owner, run);
}

void Timeline::cancel() {
    // A superseded round makes a live run's sequence end at its next wait.
    for (auto& run : runs_) ++run->round;
    runs_.clear();
}

std::size_t Timeline::pending() const {
    return static_cast<std::size_t>(
        std::count_if(runs_.begin(), runs_.end(), [](const auto& r) { return r->next < r->at.size(); }));
}

void Timeline::launch(Component& owner, const std::shared_ptr<Run>& run) {
    run->live = true;
    run->since = owner.engine().time().game_time();
    owner.start_sequence(play(owner, run, ++run->round), "Timeline");
}

Sequence Timeline::play(Component& owner, std::shared_ptr<Run> run, std::uint64_t round) {
    const Time& time = owner.engine().time();
    while (run->next < run->at.size()) {
        co_await wait_game(std::max(0.0, run->at[run->next] - run->progress));
        if (run->round != round) co_return;
        // Progress is set to the exact offset, so the next wait is the gap between offsets: {3, 5,
        // 8} waits 3, 2 and 3 s.
        run->progress = run->at[run->next];
        run->since = time.game_time();
        // Advanced before the step runs, so a step that hides the object is not repeated on
        // resume.
        const std::size_t step = run->next++;
        run->step(step);
        // The step may have hidden the object and shown it again, which resumed the run elsewhere.
        if (run->round != round || !run->live) co_return;
    }
    run->live = false;
}

}  // namespace skyramp
