#include "app/game_components.h"

#include "platform/platform_components.h"
#include "platform/reflection.h"

namespace skyramp {

void register_game_components(ComponentRegistry& registry) {
    register_platform_components(registry);
}

}  // namespace skyramp
