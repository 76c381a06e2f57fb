#pragma once

namespace skyramp {

class ComponentRegistry;

/// Rigidbody, the colliders, CarController and CarCamera.
void register_physics_components(ComponentRegistry& registry);

}  // namespace skyramp
