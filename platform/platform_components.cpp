#include "platform/platform_components.h"

#include "platform/canvas.h"
#include "platform/rect_transform.h"
#include "platform/ui_elements.h"

namespace skyramp {

void register_platform_components(ComponentRegistry& registry) {
    if (registry.find("Canvas")) return;
    registry.add<Canvas>("Canvas");
    registry.add<RectTransform>("RectTransform");
    registry.add<Image>("Image");
    registry.add<Text>("Text");
    registry.add<Button>("Button");
    registry.add<Slider>("Slider");
}

}  // namespace skyramp
