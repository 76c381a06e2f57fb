#pragma once
// Where the engine's libraries meet: the component types they register under their scene-data names, and
// the making of an `Engine` with the tween and audio systems it owns (the core links neither library).

namespace skyramp {

class ComponentRegistry;

void register_platform_components(ComponentRegistry& registry);

}  // namespace skyramp
