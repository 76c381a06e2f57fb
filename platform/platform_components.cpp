#include "platform/platform_components.h"

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/canvas.h"
#include "platform/rect_transform.h"
#include "platform/touch_button.h"
#include "platform/ui_elements.h"
#include "platform/ui_open_close.h"
#include "platform/waypoint_driver.h"

namespace skyramp {

void register_platform_components(ComponentRegistry& registry) {
    if (registry.has<Canvas>()) return;
    registry.add<Canvas>();
    registry.add<RectTransform>();
    registry.add<Image>();
    registry.add<Text>();
    registry.add<Button>();
    registry.add<Slider>();
    registry.add<UiOpenClose>();
    registry.add<Animator>();
    registry.add<AudioSource>();
    registry.add<EngineSound>();
    registry.add<TouchButton>();
    registry.add<WaypointDriver>();
}

}  // namespace skyramp
