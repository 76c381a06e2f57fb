#pragma once
// Registers the gameplay content components under their scene-data names.

namespace skyramp {

class ComponentRegistry;

/// Adds AssetsLoadingScript and SliderFill; a second call does nothing.
void register_content_components(ComponentRegistry& registry);

}  // namespace skyramp
