/*
 * Copies the followed object's ground position onto this one on each late update; with nothing to
 * follow it stays where it is.
 */
#include "world/mini_camera_script.h"

#include "level/game_manager.h"
#include "platform/core/reflection.h"

namespace skyramp {

void miniCameraScript::describe(Describer<miniCameraScript>& d) {
    d.field("MiniMapTarget", &miniCameraScript::MiniMapTarget, Need::optional);
}

void miniCameraScript::late_update() {
    const GameObject* followed = target();
    if (!followed) return;
    const Vec3 over = followed->transform().position();
    // A target at (10, 2, 30) puts a camera at height 50 at (10, 50, 30).
    transform().set_position({over.x, transform().position().y, over.z});
}

// Looked up afresh on each call, so a car that is spawned or replaced later is picked up; an
// explicit target wins.
GameObject* miniCameraScript::target() const {
    if (MiniMapTarget) return MiniMapTarget.get();
    const GameManager* level = GameManager::GM.get();
    return level ? level->PlayerCar.get() : nullptr;
}

}  // namespace skyramp
