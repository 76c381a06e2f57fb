#include "platform/physics/car_camera.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/game_object.h"

namespace skyramp {

void CarCamera::describe(Describer<CarCamera>& d) {
    d.field("target", &CarCamera::target)
        .field("distance", &CarCamera::distance)
        .field("height", &CarCamera::height)
        .field("lookAhead", &CarCamera::lookAhead)
        .field("stiffness", &CarCamera::stiffness)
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
}  // namespace

Vec3 CarCamera::wanted_position(const Transform& t) const {
    return t.position() - heading_ * distance + Vec3(0, height, 0);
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
    transform().set_position(wanted_position(g->transform()));
    aim(g->transform());
}

void CarCamera::late_update() {
    GameObject* g = target.get();
    if (!g) return;
    const float dt = static_cast<float>(engine().time().delta());
    const float blend = 1 - std::exp(-stiffness * dt);
    heading_ = glm::normalize(glm::mix(heading_, flat_forward(g->transform(), heading_), blend));
    transform().set_position(glm::mix(transform().position(), wanted_position(g->transform()), blend));
    aim(g->transform());
}

}  // namespace skyramp
