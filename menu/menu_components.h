#pragma once
// Registers the menu components under their scene-data names.

namespace skyramp {

class ComponentRegistry;

/// Adds the menu, car, level, daily-reward, splash, exit, consent and analytics components; a second call
/// does nothing.
void register_menu_components(ComponentRegistry& registry);

}  // namespace skyramp
