/*
 * Runs an endless sequence from each enable: a burst of blinks, a longer dark stretch, then a
 * longer lit one, with lengths drawn anew each round.
 */
#include "world/lasers.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace skyramp {

void Lasers::describe(Describer<Lasers>& d) {
    d.field("_Laser", &Lasers::_Laser, Need::required);
}

void Lasers::on_enable() {
    start_sequence(cycle(), "Lasers");
}

void Lasers::light(bool lit) {
    if (_Laser) _Laser->set_active(lit);
}

Sequence Lasers::cycle() {
    Random& random = engine().random();
    for (;;) {
        // A draw of 2 gives 7 blinks, each one phase dark and one phase lit.
        blinks_ = 5 + static_cast<int>(random.index(3));
        counter_ = 0;
        // The laser keeps its state through this wait; after a full round that is lit.
        co_await wait_game(phase);
        while (counter_ < blinks_) {
            light(false);
            co_await wait_game(phase);
            light(true);
            ++counter_;
            co_await wait_game(phase);
        }
        light(false);
        co_await wait_game(4 + static_cast<double>(random.index(4)));
        light(true);
        co_await wait_game(8 + static_cast<double>(random.index(2)));
    }
}

}  // namespace skyramp
