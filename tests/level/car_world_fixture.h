#pragma once
// A headless level with physics: ground, the player's car, moved test bodies and a level controller, for
// the car input, respawn and world-object tests.

#include <string>

#include "level/game_manager.h"
#include "level/level_components.h"
#include "platform/core/game_object.h"
#include "platform/physics/car_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/engine_fixture.h"

namespace skyramp::testing {

class CarWorldTest : public EngineTest {
protected:
    CarWorldTest() { register_level_components(ComponentRegistry::global()); }

    GameObject& make(const std::string& name, Vec3 at, GameObject* parent = nullptr) {
        GameObject& g = parent ? parent->add_child(std::make_unique<GameObject>(name))
                               : h.engine().scenes().active().create(name);
        g.transform().local_position = at;
        return g;
    }
    GameObject& ground() {
        GameObject& g = make("Ground", {0, -0.5f, 0});
        g.tag = "Track";
        g.add_component<BoxCollider>().size = {400, 1, 400};
        return g;
    }
    /// A trigger box of `size` metres at `at`.
    GameObject& zone(const std::string& name, Vec3 at, Vec3 size = {4, 4, 4}) {
        GameObject& g = make(name, at);
        auto& box = g.add_component<BoxCollider>();
        box.isTrigger = true;
        box.size = size;
        return g;
    }
    /// A kinematic body the test moves by hand; zones see it enter and leave as it is moved.
    GameObject& mover(const std::string& name, const std::string& tag, Vec3 at,
                      GameObject* parent = nullptr) {
        GameObject& g = make(name, at, parent);
        g.tag = tag;
        g.add_component<BoxCollider>();
        g.add_component<Rigidbody>().isKinematic = true;
        return g;
    }
    /// Moves `object` to `at` and lets the physics see it there.
    void move_to(GameObject& object, Vec3 at) {
        object.transform().set_position(at);
        step();
    }
    /// A car tagged "Player" at `at`; on the default spot it rests on the ground once settled.
    CarController& car(Vec3 at = {0, 1.2f, 0}) {
        GameObject& g = make("Car", at);
        g.tag = "Player";
        g.add_component<Rigidbody>().mass = physics::VehicleTuning().mass;
        return g.add_component<CarController>();
    }
    /// The level controller; GameManager::GM from then on.
    /// A level controller in its driving state: the start is behind it and the clock runs.
    GameManager& level() {
        GameObject& g = make("GameManager", {0, 0, 0});
        auto& level = g.add_component<GameManager>();
        level.startTimer = true;
        return level;
    }
    void step() { h.advance_game(0.02); }
};

}  // namespace skyramp::testing
