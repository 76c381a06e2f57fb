#pragma once
// Registers the level-play components by the names scene data uses.

namespace skyramp {

class ComponentRegistry;

/// Adds every component of level/ to `registry`; a second call does nothing.
void register_level_components(ComponentRegistry& registry);

}  // namespace skyramp
