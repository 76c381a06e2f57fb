#include "story/story_components.h"

#include "platform/reflection.h"
#include "story/back_ground_change.h"
#include "story/tween_generic.h"

namespace skyramp {

void register_story_components(ComponentRegistry& registry) {
    if (registry.find("TweenGeneric")) return;
    registry.add<TweenGeneric>("TweenGeneric");
    registry.add<BackGroundChange>("BackGroundChange");
}

}  // namespace skyramp
