#pragma once
// Turns the shown objects of the loaded scenes into one frame for the renderer: meshes, the sun, the main
// camera and a viewport camera, particles, and the screen elements in draw order.

#include <glm/glm.hpp>

#include "platform/render/mesh.h"
#include "platform/render/render_frame.h"

namespace skyramp {

class Engine;

/// The whole frame for a window of `window` pixels; the 3D picture at the device's render resolution.
[[nodiscard]] render::RenderFrame build_frame(Engine& engine, render::MeshLibrary& meshes, glm::ivec2 window);
/// Only the screen elements, in window pixels (origin top left).
void build_ui(Engine& engine, glm::ivec2 window, std::vector<render::UiCommand>& out);

}  // namespace skyramp
