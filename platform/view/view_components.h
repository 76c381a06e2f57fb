#pragma once

namespace skyramp {

class ComponentRegistry;

/// MeshRenderer, Camera, Light, ParticleSystem.
void register_view_components(ComponentRegistry& registry);

}  // namespace skyramp
