#pragma once
// An on-screen control that feeds a named input axis while it is held (a pedal, an arrow), and can be reset
// to neutral so that the axis returns to rest.

#include <string>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

class TouchButton : public Component, public PointerTarget {
public:
    std::string axis;  ///< the input axis it feeds, e.g. "Vertical"
    float value = 1;   ///< what it adds to the axis while held
    float pressedAlpha = 1;
    float releasedAlpha = 0.6f;

    static void describe(Describer<TouchButton>& d);

    /// Lets go of the axis, as if the finger had lifted.
    void ResetToNeutral();
    [[nodiscard]] bool held() const { return held_; }

    void on_pointer_down(const PointerEvent&) override { hold(true); }
    void on_pointer_up(const PointerEvent&, bool) override { hold(false); }
    void on_disable() override { hold(false); }

private:
    void hold(bool held);
    [[nodiscard]] std::string source() const;
    bool held_ = false;
};

}  // namespace skyramp
