/*
 * Copies its template from start() rather than on_enable(), so a later hide and show adds no
 * second copy; an unset template spawns nothing.
 */
#include "world/fire_works.h"

#include "level/player_car_spawner.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace skyramp {

void FireWorks::describe(Describer<FireWorks>& d) {
    d.field("objToInstantiate", &FireWorks::objToInstantiate);
}

void FireWorks::start() {
    if (objToInstantiate)
        spawn_copy(engine(), *objToInstantiate, transform().position(), transform().rotation());
}

}  // namespace skyramp
