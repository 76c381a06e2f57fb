/*
 * Polls the car on each update and overwrites the label's whole text.
 */
#include "app/speed_label.h"

#include <cmath>
#include <string>

#include "platform/core/reflection.h"
#include "platform/physics/car_controller.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

void SpeedLabel::describe(Describer<SpeedLabel>& d) {
    d.field("car", &SpeedLabel::car).field("label", &SpeedLabel::label);
}

void SpeedLabel::update() {
    CarController* c = car.get();
    Text* t = label.get();
    // Without a car, the label keeps its last text.
    if (!c || !t) return;
    // The sign is dropped and the fraction cut, so -42.9 shows as 42.
    t->text = std::to_string(static_cast<int>(std::abs(c->speed_kmh()))) + " km/h" +
              (c->airborne() ? "   AIR" : "");
}

}  // namespace skyramp
