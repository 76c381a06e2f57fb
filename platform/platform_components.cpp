#include "platform/platform_components.h"

#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/touch_button.h"
#include "platform/ui/ui_elements.h"
#include "platform/anim/ui_open_close.h"
#include "tools/driver/waypoint_driver.h"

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
