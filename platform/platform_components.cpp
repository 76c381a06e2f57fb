#include "platform/platform_components.h"

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/canvas.h"
#include "platform/rect_transform.h"
#include "platform/touch_button.h"
#include "platform/waypoint_driver.h"
#include "platform/ui_elements.h"
#include "platform/ui_open_close.h"

namespace skyramp {

void register_platform_components(ComponentRegistry& registry) {
    if (registry.find("Canvas")) return;
    registry.add<Canvas>("Canvas");
    registry.add<RectTransform>("RectTransform");
    registry.add<Image>("Image");
    registry.add<Text>("Text");
    registry.add<Button>("Button");
    registry.add<Slider>("Slider");
    registry.add<UiOpenClose>("UiOpenClose");
    registry.add<Animator>("Animator");
    registry.add<AudioSource>("AudioSource");
    registry.add<EngineSound>("EngineSound");
    registry.add<TouchButton>("TouchButton");
    registry.add<WaypointDriver>("WaypointDriver");
}

}  // namespace skyramp
