#pragma once
// The developer overlay (F1): the object tree of the loaded scenes and the fields of the picked object.

namespace skyramp {

class Engine;

/// Draws the inspector's windows with ImGui; call between the renderer's ImGui frame begin and end.
void draw_inspector(Engine& engine);

}  // namespace skyramp
