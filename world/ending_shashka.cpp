/*
 * On enable, picks the car model by the level's vehicleIndex and turns off its own audio source;
 * update() then watches the level-complete sound and turns the source on again once.
 */
#include "world/ending_shashka.h"

#include "level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace skyramp {

void EndingShashka::describe(Describer<EndingShashka>& d) {
    d.field("OnCompleteSound", &EndingShashka::OnCompleteSound).field("cars", &EndingShashka::cars);
}

void EndingShashka::on_enable() {
    if (const auto* level = engine().find_component<GameManager>()) {
        whichCar = level->vehicleIndex;
        // Tested before the index is used: a negative or too large vehicleIndex shows no model.
        const bool listed = whichCar >= 0 && static_cast<size_t>(whichCar) < cars.size();
        if (listed && cars[static_cast<size_t>(whichCar)])
            cars[static_cast<size_t>(whichCar)]->set_active(true);
    }
    if (auto* own = game_object().get_component<AudioSource>()) own->set_enabled(false);
}

void EndingShashka::update() {
    if (done || !OnCompleteSound || !OnCompleteSound->is_playing()) return;
    auto* own = game_object().get_component<AudioSource>();
    // Returns with done still false, so a missing or already enabled source is looked at again
    // next frame.
    if (!own || own->enabled()) return;
    own->set_enabled(true);
    done = true;
}

}  // namespace skyramp
