/*
 * Each show starts one sequence that waits, toggles the light and then hides it.
 */
#include "world/shoot.h"

#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace skyramp {

void Shoot_::describe(Describer<Shoot_>& d) {
    d.field("Lights_Obj", &Shoot_::Lights_Obj, Need::required);
}

void Shoot_::on_enable() {
    start_sequence(flash(), "Shoot_");
}

Sequence Shoot_::flash() {
    co_await wait_game(0.5);
    co_await wait_game(1.0);
    for (int i = 0; i < toggles; ++i) {
        if (Lights_Obj) Lights_Obj->set_active(!Lights_Obj->active_self());
        co_await wait_game(toggle_every);
    }
    // Ten toggles bring the light back to the state it began in, so one that was lit at the start
    // needs this to end hidden.
    if (Lights_Obj) Lights_Obj->set_active(false);
}

}  // namespace skyramp
