#pragma once
// Registers the engine's own component types under their scene-data names.

namespace skyramp {

class ComponentRegistry;

void register_platform_components(ComponentRegistry& registry);

}  // namespace skyramp
