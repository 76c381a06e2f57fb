#pragma once
// Places the chosen car at the level's start and makes it the level's car, followed by the camera.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/math.h"

namespace skyramp {

class CarCamera;
class Engine;

/// A shown copy of `original` (a template, usually hidden) at a world pose; null after an error line. The
/// level's spawners share it, so every spawned body starts where it was placed.
GameObject* spawn_copy(Engine& engine, const GameObject& original, Vec3 position, Quat rotation);

class PlayerCarSpawner : public Component {
public:
    std::vector<Ref<GameObject>> vehicles;  ///< car templates, indexed like "CarOpen"; 0 is everyone's car
    Ref<GameObject> spawnPoint;             ///< where and facing which way the car starts
    Ref<CarCamera> cam;

    static void describe(Describer<PlayerCarSpawner>& d);

    /// Spawns car `index` (car 0, after an error line, when there is no such car) at `spawnPoint`, makes it
    /// GameManager::GM's PlayerCar and points the camera at it. Returns the car, or null.
    GameObject* SpawnVehicle(int index);

private:
    [[nodiscard]] const GameObject* car_template(int index) const;
};

}  // namespace skyramp
