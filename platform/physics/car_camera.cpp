#include "platform/physics/car_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/reflection.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/view/camera.h"

namespace skyramp {

void CarCamera::describe(Describer<CarCamera>& d) {
    d.field("target", &CarCamera::target)
        .field("distance", &CarCamera::distance)
        .field("height", &CarCamera::height)
        .field("lookAhead", &CarCamera::lookAhead)
        .field("stiffness", &CarCamera::stiffness)
        .field("clearance", &CarCamera::clearance)
        .field("fovAtSpeed", &CarCamera::fovAtSpeed)
        .field("distanceAtSpeed", &CarCamera::distanceAtSpeed)
        .field("wideningSpeed", &CarCamera::wideningSpeed)
        .operation("Initialize", &CarCamera::Initialize);
}

namespace {
/// The target's forward flattened onto the ground, so flips and jumps do not swing the camera around.
Vec3 flat_forward(const Transform& t, Vec3 fallback) {
    Vec3 f = t.forward();
    f.y = 0;
    const float len = glm::length(f);
    return len > 0.2f ? f / len : fallback;
}

/// Scenery only: the cars and the traffic move, so they never push the camera around.
physics::RayFilter scenery_filter(const GameObject& target) {
    const Rigidbody* body = target.get_component<Rigidbody>();
    const unsigned moving = Layers::global().mask({"Ignore Raycast", "Player", "Traffic"});
    return {~moving, body ? body->body() : physics::BodyId{}, false};
}

/// Metres above the target's origin the camera's sight line starts: above the roof, so a car lying on the
/// ground still sees over it.
constexpr float sight_height = 1.2f;
}  // namespace

float speed_widening(float speed, float full_speed) {
    if (!(full_speed > 0)) return 0;
    const float t = std::clamp(speed / full_speed, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Vec3 CarCamera::wanted_position(const Transform& t) const {
    return t.position() - heading_ * (distance + distanceAtSpeed * widening_) + Vec3(0, height, 0);
}

void CarCamera::widen(const GameObject& target, float blend) {
    const Rigidbody* body = target.get_component<Rigidbody>();
    const float speed = body ? glm::length(body->velocity()) : 0;
    widening_ = glm::mix(widening_, speed_widening(speed, wideningSpeed), blend);
    Camera* camera = game_object().get_component<Camera>();
    if (!camera) return;
    if (base_fov_ < 0) base_fov_ = camera->fieldOfView;
    camera->fieldOfView = base_fov_ + fovAtSpeed * widening_;
}

Vec3 CarCamera::kept_clear(const GameObject& target, Vec3 wanted) const {
    auto* physics = engine().find_system<PhysicsSystem>();
    if (!physics) return wanted;
    const physics::PhysicsWorld& world = physics->world();
    const physics::RayFilter filter = scenery_filter(target);
    const Vec3 eye = target.transform().position() + Vec3(0, sight_height, 0);
    const Vec3 away = wanted - eye;
    const float reach = glm::length(away);
    Vec3 at = wanted;
    if (reach > 1e-3f) {
        const Vec3 dir = away / reach;
        if (auto hit = world.raycast(eye, dir, reach + clearance, filter))
            at = eye + dir * std::max(hit->distance - clearance, 0.0f);
    }
    // A sight line grazing a slope leaves the camera close above it; lift it to the clearance.
    if (auto below = world.raycast(at, Vec3(0, -1, 0), clearance, filter)) at.y = below->point.y + clearance;
    return at;
}

void CarCamera::aim(const Transform& t) {
    const Vec3 look = t.position() + heading_ * lookAhead + Vec3(0, 1, 0);
    const Vec3 dir = look - transform().position();
    if (glm::length(dir) < 1e-4f) return;
    transform().set_rotation(glm::quatLookAtLH(glm::normalize(dir), Vec3(0, 1, 0)));
}

void CarCamera::Initialize() {
    GameObject* g = target.get();
    if (!g) return;
    heading_ = flat_forward(g->transform(), Vec3(0, 0, 1));
    transform().set_position(kept_clear(*g, wanted_position(g->transform())));
    aim(g->transform());
}

void CarCamera::late_update() {
    GameObject* g = target.get();
    if (!g) return;
    const float dt = static_cast<float>(engine().time().delta());
    const float blend = 1 - std::exp(-stiffness * dt);
    // Slower than the follow, so a bump or a landing does not pump the view.
    widen(*g, 1 - std::exp(-stiffness * 0.3f * dt));
    heading_ = glm::normalize(glm::mix(heading_, flat_forward(g->transform(), heading_), blend));
    const Vec3 follow = glm::mix(transform().position(), wanted_position(g->transform()), blend);
    transform().set_position(kept_clear(*g, follow));
    aim(g->transform());
}

}  // namespace skyramp
