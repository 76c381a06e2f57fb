/*
 * Copies a slider's normalized value into an image's fill amount, when both references are set.
 */
#include "content/slider_fill.h"

#include "platform/core/reflection.h"

namespace skyramp {

void SliderFill::describe(Describer<SliderFill>& d) {
    d.field("slider", &SliderFill::slider).field("fill", &SliderFill::fill);
}

void SliderFill::late_update() {
    if (slider && fill) fill->fillAmount = slider->normalized();
}

}  // namespace skyramp
