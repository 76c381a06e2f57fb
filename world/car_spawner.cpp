/*
 * Runs a loop from each enable: spawn a copy of the current template, step the index, wait out the
 * interval.
 */
#include "world/car_spawner.h"

#include "level/player_car_spawner.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace skyramp {

void CarSpawner::describe(Describer<CarSpawner>& d) {
    d.field("Cars", &CarSpawner::Cars).field("currentIndex", &CarSpawner::currentIndex);
}

void CarSpawner::on_enable() {
    start_sequence(spawn_cycle(), "CarSpawner");
}

Sequence CarSpawner::spawn_cycle() {
    // An empty list ends the sequence at once, which also keeps the modulo in spawn_next() from
    // dividing by zero.
    while (!Cars.empty()) {
        spawn_next();
        co_await wait_game(interval_seconds);
    }
}

void CarSpawner::spawn_next() {
    const int count = static_cast<int>(Cars.size());
    // An index set past the list in scene data starts over.
    if (currentIndex < 0 || currentIndex >= count) currentIndex = 0;
    // An unset entry spawns nothing but still uses its turn, so the copies before and after it
    // come 16 s apart.
    if (const GameObject* original = Cars[static_cast<size_t>(currentIndex)].get())
        spawn_copy(engine(), *original, original->transform().position(), original->transform().rotation());
    // With three templates the index runs 0, 1, 2, 0.
    currentIndex = (currentIndex + 1) % count;
}

}  // namespace skyramp
