#pragma once
// Every component type of the engine and the game, registered under its scene-data name.

namespace skyramp {

class ComponentRegistry;

void register_game_components(ComponentRegistry& registry);

}  // namespace skyramp
