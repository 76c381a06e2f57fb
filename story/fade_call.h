#pragma once
// A fade through black around a change of scene content: whenever shown, the level's fade image darkens
// over 2 s, the player's car may be hidden, the bound actions run while the screen is black, and the image
// clears again. Hidden while the screen darkens, it clears the screen itself, so a level is never left
// black.

#include "platform/core/bindable_event.h"
#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

// Kept as spelled: scene data names this type, its fields and its operations so.
class Fade_Call : public Component {
public:
    static constexpr double black_after_seconds = 2.0;

    // Scene data.
    CustomEvents fadeEvent;
    bool DeactivatePlayerCar = false;

    static void describe(Describer<Fade_Call>& d);
    void on_enable() override;
    void on_disable() override;

private:
    Sequence fade_through_black();

    bool darkening_ = false;  ///< faded to black and not yet back
};

}  // namespace skyramp
