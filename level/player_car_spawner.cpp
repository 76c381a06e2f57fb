/*
 * Turns a car template into the level's car. An index picks the template, a copy of it is placed
 * at the start pose and shown, and then the level controller and the camera are pointed at that
 * copy. The templates themselves are left unchanged.
 */
#include "level/player_car_spawner.h"

#include <string>

#include "level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/physics/car_camera.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/log.h"

namespace skyramp {

GameObject* spawn_copy(Engine& engine, const GameObject& original, Vec3 position, Quat rotation) {
    GameObject* copy = engine.instantiate(original);
    if (!copy) return nullptr;
    // A shown copy already has its body where the template stands; a hidden one builds it on showing.
    auto* body = copy->get_component<Rigidbody>();
    // An existing body has to be moved itself, through teleport; for a hidden copy the transform
    // is enough, since the body is built from it later.
    if (body && copy->shown()) {
        body->teleport(position, rotation);
    } else {
        copy->transform().set_position(position);
        copy->transform().set_rotation(rotation);
    }
    // Showing comes last, so a body built at this moment starts at the requested pose.
    copy->set_active(true);
    return copy;
}

void PlayerCarSpawner::describe(Describer<PlayerCarSpawner>& d) {
    d.field("vehicles", &PlayerCarSpawner::vehicles)
        .field("spawnPoint", &PlayerCarSpawner::spawnPoint)
        .field("cam", &PlayerCarSpawner::cam);
}

const GameObject* PlayerCarSpawner::car_template(int index) const {
    // The sign is tested before the cast, because -1 as size_t would become a huge index.
    const bool listed = index >= 0 && static_cast<size_t>(index) < vehicles.size();
    // A listed but empty slot falls through to car 0, just like an index out of range.
    if (listed && vehicles[static_cast<size_t>(index)]) return vehicles[static_cast<size_t>(index)].get();
    log::error("PlayerCarSpawner: no car " + std::to_string(index) + ", spawning car 0");
    return vehicles.empty() ? nullptr : vehicles.front().get();
}

GameObject* PlayerCarSpawner::SpawnVehicle(int index) {
    const GameObject* original = car_template(index);
    if (!original) {
        log::error("PlayerCarSpawner: car 0 is missing, no car spawned");
        return nullptr;
    }
    if (!spawnPoint) log::error("PlayerCarSpawner: no spawnPoint, the car starts where its template stands");
    // The reference stays valid for the spawn because it points into the spawn point or the
    // template, not into the copy.
    const Transform& start = spawnPoint ? spawnPoint->transform() : original->transform();
    GameObject* car = spawn_copy(engine(), *original, start.position(), start.rotation());
    if (!car) return nullptr;
    if (GameManager* level = GameManager::GM.get()) level->PlayerCar = car;
    if (cam) {
        cam->target = car;
        cam->Initialize();
    }
    return car;
}

}  // namespace skyramp
