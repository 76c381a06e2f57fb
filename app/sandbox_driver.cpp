/*
 * Passes the input axes and keys to the car on fixed updates and writes its speed to the text on
 * ordinary updates. Both look up their references each time and do nothing when one is null;
 * driving needs only the car, not the text.
 */
#include "app/sandbox_driver.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/physics/car_controller.h"
#include "platform/ui_elements.h"

namespace skyramp {

void SandboxDriver::describe(Describer<SandboxDriver>& d) {
    d.field("car", &SandboxDriver::car).field("speedText", &SandboxDriver::speedText);
}

void SandboxDriver::fixed_update() {
    CarController* c = car.get();
    if (!c) return;
    const Input& in = engine().input();
    c->set_accelerator(in.axis("Vertical"));
    c->set_brake(in.key_held("Space") ? 1.0f : 0.0f);
    c->set_steering(in.axis("Horizontal"));
    c->set_handbrake(in.key_held("Left Shift"));
    c->set_pitch(in.axis("Pitch"));
    c->set_roll(in.axis("Roll"));
    c->set_boost(in.key_held("B"));
}

void SandboxDriver::update() {
    CarController* c = car.get();
    Text* t = speedText.get();
    if (!c || !t) return;
    // The sign is dropped and the fraction cut off: -42.7 in reverse shows as "42 km/h".
    t->text = std::to_string(static_cast<int>(std::abs(c->speed_kmh()))) + " km/h" +
              (c->airborne() ? "   AIR" : "");
}

}  // namespace skyramp
