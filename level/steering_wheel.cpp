/*
 * Turns pointer movement around the wheel's centre into a steering angle in degrees, positive to
 * the right. Pointer events add up angle changes while the wheel is held; update springs the angle
 * back once it is released and rotates the graphic. Other code reads the result as a ratio through
 * GetClampedValue.
 */
#include "level/steering_wheel.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/reflection.h"
#include "platform/ui/canvas.h"

namespace skyramp {

namespace {
/// Unsigned angle in degrees between the screen's up direction and `offset` (canvas units, y up).
float angle_from_up(Vec2 offset) {
    const float length = glm::length(offset);
    if (length == 0) return 0;
    // Rounding can push the ratio slightly past 1, where acos returns NaN, hence the clamp.
    return glm::degrees(std::acos(std::clamp(offset.y / length, -1.0f, 1.0f)));
}
}  // namespace

void SteeringWheel::describe(Describer<SteeringWheel>& d) {
    d.field("UI_Element", &SteeringWheel::UI_Element)
        .field("maximumSteeringAngle", &SteeringWheel::maximumSteeringAngle)
        .field("wheelReleasedSpeed", &SteeringWheel::wheelReleasedSpeed);
}

float SteeringWheel::GetClampedValue() const {
    // drag keeps the angle within the maximum, so the ratio stays within -1 and 1: 100 of 200
    // degrees gives 0.5.
    return maximumSteeringAngle == 0 ? 0 : wheelAngle / maximumSteeringAngle;
}

void SteeringWheel::on_pointer_down(const PointerEvent& e) {
    wheelBeingHeld = true;
    // Grabbing the wheel sets the reference angle without turning it, so it does not jump to the
    // pointer.
    wheelPrevAngle = angle_from_up(from_centre(e));
}

void SteeringWheel::on_pointer_drag(const PointerEvent& e) {
    drag(e);
}

void SteeringWheel::on_pointer_up(const PointerEvent& e, bool) {
    drag(e);
    wheelBeingHeld = false;
}

void SteeringWheel::drag(const PointerEvent& e) {
    const Vec2 offset = from_centre(e);
    const float pointer_angle = angle_from_up(offset);
    if (glm::length(offset) > dead_radius) {
        const float turn = pointer_angle - wheelPrevAngle;
        // The angle from up is unsigned, so it grows clockwise on the right half and
        // counter-clockwise on the left. Going from 30 to 50 degrees adds 20 on the right and
        // subtracts 20 on the left.
        wheelAngle += offset.x > 0 ? turn : -turn;
    }
    // The bounds must be in order for clamp, so maximumSteeringAngle must not be negative.
    wheelAngle = std::clamp(wheelAngle, -maximumSteeringAngle, maximumSteeringAngle);
    // Stored inside the dead radius as well, so leaving it does not add the angle swept there.
    wheelPrevAngle = pointer_angle;
}

void SteeringWheel::update() {
    if (!wheelBeingHeld) spring_back();
    if (UI_Element) UI_Element->transform().set_local_euler({0, 0, -wheelAngle});
}

void SteeringWheel::spring_back() {
    constexpr float at_rest = 1e-5f;
    if (std::abs(wheelAngle) <= at_rest) return;
    const float step = wheelReleasedSpeed * 10 * static_cast<float>(engine().time().delta());
    // A step past zero ends at zero instead of swinging over. At speed 200 and 0.02 s the step is
    // 40 degrees, so 100 goes to 60, 20, then 0.
    if (step > std::abs(wheelAngle))
        wheelAngle = 0;
    else
        wheelAngle -= std::copysign(step, wheelAngle);
}

const Canvas* SteeringWheel::canvas() const {
    // Dereferences UI_Element, so the caller must have checked it, as from_centre does.
    for (const GameObject* g = &UI_Element->game_object(); g; g = g->parent())
        if (const auto* c = g->get_component<Canvas>()) return c;
    return nullptr;
}

Vec2 SteeringWheel::from_centre(const PointerEvent& e) const {
    const Canvas* layer = UI_Element ? canvas() : nullptr;
    // A zero offset lies inside the dead radius, so without a canvas the wheel does not turn.
    if (!layer) return {0, 0};
    return layer->screen_to_canvas(e.position) - UI_Element->pivot_position();
}

}  // namespace skyramp
