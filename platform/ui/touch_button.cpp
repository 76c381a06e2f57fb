/*
 * Feeds a fixed value to an input axis while pressed and 0 otherwise, with press, release,
 * disabling and reset all going through hold so that the flag, the axis and the image's alpha
 * change together.
 */
#include "platform/ui/touch_button.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace skyramp {

void TouchButton::describe(Describer<TouchButton>& d) {
    d.field("axis", &TouchButton::axis)
        .field("value", &TouchButton::value)
        .field("pressedAlpha", &TouchButton::pressedAlpha)
        .field("releasedAlpha", &TouchButton::releasedAlpha)
        .operation("ResetToNeutral", &TouchButton::ResetToNeutral);
}

std::string TouchButton::source() const {
    // The object's path is part of the name, so buttons at different paths feed one axis as
    // separate sources.
    return "touch:" + game_object().path();
}

void TouchButton::hold(bool held) {
    held_ = held;
    if (!axis.empty()) engine().input().set_axis_source(axis, source(), held ? value : 0.0f);
    if (auto* image = game_object().get_component<Image>())
        image->set_alpha(held ? pressedAlpha : releasedAlpha);
}

void TouchButton::ResetToNeutral() {
    hold(false);
}

}  // namespace skyramp
