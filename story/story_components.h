#pragma once
// Registers the story and presentation components under their scene-data names.

namespace skyramp {

class ComponentRegistry;

/// Adds the story, instruction and cutscene components; a second call does nothing.
void register_story_components(ComponentRegistry& registry);

}  // namespace skyramp
