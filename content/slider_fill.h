#pragma once
// Draws a slider's value as the fill of an image: the engine's sliders have no picture of their own.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

class SliderFill : public Component {
public:
    Ref<Slider> slider;
    Ref<Image> fill;

    static void describe(Describer<SliderFill>& d);

    /// After the frame's work, so the picture shows the value the frame ended with.
    void late_update() override;
};

}  // namespace skyramp
