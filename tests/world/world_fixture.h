#pragma once
// The level world's objects on the car-world harness, with their scene-data names registered.

#include <string>

#include "tests/level/car_world_fixture.h"
#include "world/world_components.h"

namespace skyramp::testing {

class WorldTest : public CarWorldTest {
protected:
    WorldTest() { register_world_components(ComponentRegistry::global()); }

    /// Shown copies named `name` at the root of the scene (where spawners put them).
    [[nodiscard]] std::vector<GameObject*> copies(const std::string& name) {
        std::vector<GameObject*> out;
        for (auto& root : h.engine().scenes().active().roots())
            if (root->name == name && root->shown()) out.push_back(root.get());
        return out;
    }
};

}  // namespace skyramp::testing
