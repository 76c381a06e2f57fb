/*
 * Reads the player car's speed each frame and writes it to a number and a radial dial. The car is
 * looked up anew on every update, so a car spawned later is picked up without any wiring.
 */
#include "level/speedometer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "level/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/physics/car_controller.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

void Speedometer::describe(Describer<Speedometer>& d) {
    d.field("label", &Speedometer::label)
        .field("dial", &Speedometer::dial)
        .field("topSpeedKmh", &Speedometer::topSpeedKmh);
}

// Reversing fills the dial like driving forward: -120 km/h with a top of 240 gives 0.5. A top of
// zero or less gives an empty dial instead of a division by zero.
float speedometer_fill(float kmh, float top_kmh) {
    return top_kmh > 0 ? std::clamp(std::abs(kmh) / top_kmh, 0.0f, 1.0f) : 0.0f;
}

void Speedometer::update() {
    // The car is spawned by the level once it starts; until then the dial rests at zero.
    GameObject* car = GameManager::GM ? GameManager::GM->PlayerCar.get() : nullptr;
    const CarController* controller = car ? car->get_component<CarController>() : nullptr;
    const float kmh = controller ? std::abs(controller->speed_kmh()) : 0.0f;
    if (Text* t = label.get()) t->text = std::to_string(static_cast<int>(std::lround(kmh)));
    if (Image* i = dial.get()) i->fillAmount = speedometer_fill(kmh, topSpeedKmh);
}

}  // namespace skyramp
