/*
 * Runs an endless sequence, started at each show, that alternates a random wait with a fixed spell
 * of the effect being on. Both reference fields are checked at each switch, so either may be
 * empty.
 */
#include "world/particles_controllers.h"

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace skyramp {

void ParticlesControllers::describe(Describer<ParticlesControllers>& d) {
    d.field("obj", &ParticlesControllers::obj, Need::required)
        .field("animator", &ParticlesControllers::animator, Need::optional);
}

void ParticlesControllers::on_enable() {
    start_sequence(cycle(), "ParticlesControllers");
}

// The order mirrors itself: on activates the object and then runs the animator, off freezes the
// animator and then hides the object.
void ParticlesControllers::set(bool on) {
    if (on && obj) obj->set_active(true);
    if (animator) animator->set_speed(on ? 1.0f : 0.0f);
    if (!on && obj) obj->set_active(false);
}

Sequence ParticlesControllers::cycle() {
    for (;;) {
        // The draw is 0 to 4, so a draw of 2 waits 5 s.
        co_await wait_game(3 + static_cast<double>(engine().random().index(5)));
        set(true);
        co_await wait_game(shown_for);
        set(false);
    }
}

}  // namespace skyramp
