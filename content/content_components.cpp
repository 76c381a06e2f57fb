/*
 * Registers the two content components, taking AssetsLoadingScript's presence as the sign that
 * both are already there.
 */
#include "content/content_components.h"

#include "content/assets_loading_script.h"
#include "content/slider_fill.h"
#include "platform/core/reflection.h"

namespace skyramp {

void register_content_components(ComponentRegistry& registry) {
    if (registry.has<AssetsLoadingScript>()) return;
    registry.add<AssetsLoadingScript>();
    registry.add<SliderFill>();
}

}  // namespace skyramp
