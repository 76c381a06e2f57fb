#pragma once
// Timed steps that outlive a hide. The engine stops a component's sequences when its object is hidden; a
// Timeline remembers how far each of its runs had got and goes on from there at the next show, and a run
// started while the object is hidden waits for the show. This is the game's one rule for operations that
// start a timed sequence (FireCollision.Damage, TruckExplode.StartBeep, AnimDelay.StartAnim): their state
// changes at once and their follow-up is never lost, only held while the object is hidden.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/sequence.h"

namespace skyramp {

class Component;

class Timeline {
public:
    using Step = std::function<void(std::size_t step)>;

    /// Starts a run whose step i is due `offsets[i]` seconds of shown game time from now (ascending).
    void start(Component& owner, std::vector<double> offsets, Step step);
    /// Call from the owner's on_disable: keeps how far each live run has got.
    void pause(const Component& owner);
    /// Call from the owner's on_enable: goes on with every unfinished run.
    void resume(Component& owner);
    /// Drops every run with its steps still to come.
    void cancel();
    /// Runs with steps still to come.
    [[nodiscard]] std::size_t pending() const;

private:
    struct Run {
        std::vector<double> at;
        Step step;
        std::size_t next = 0;
        double progress = 0;      ///< shown seconds since the run's start, as of `since`
        double since = 0;         ///< game time at which `progress` was taken
        std::uint64_t round = 0;  ///< bumped at each resume, so a superseded sequence ends
        bool live = false;
    };
    static Sequence play(Component& owner, std::shared_ptr<Run> run, std::uint64_t round);
    void launch(Component& owner, const std::shared_ptr<Run>& run);
    std::vector<std::shared_ptr<Run>> runs_;
};

}  // namespace skyramp
