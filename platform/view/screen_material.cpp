/*
 * Hands the corner radius, border width and border colour to the describer under their own field
 * names.
 */
#include "platform/view/screen_material.h"

#include "platform/core/reflection.h"

namespace skyramp {

void ScreenMaterial::describe(Describer<ScreenMaterial>& d) {
    d.field("cornerRadius", &ScreenMaterial::cornerRadius)
        .field("borderWidth", &ScreenMaterial::borderWidth)
        .field("borderColor", &ScreenMaterial::borderColor);
}

}  // namespace skyramp
