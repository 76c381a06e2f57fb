// One game step (0.02 s, three sub-steps) of a sandbox on a track mesh: 8 cars driving circles around 200
// loose boxes, through the physics layer and as the same bodies in bare Bullet beside it. Two scenes: a
// pile of boxes tumbling down (every box awake and touching others), and boxes spread out and at rest while
// the cars drive. The cars keep clear of the boxes, so both worlds simulate the same scene.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/car_controller.h"
#include "platform/physics/vehicle.h"

namespace {

using namespace skyramp::physics;

constexpr double game_step = 0.02;
constexpr int substeps = 3;  // what the layer cuts 0.02 s into at its 1/120 s limit
constexpr int cars = 8;
constexpr int boxes = 200;
constexpr float box_half = 0.5f;
constexpr float box_mass = 20.0f;
constexpr float ground_half = 300.0f;
constexpr float circle_radius = 45.0f;  // cars start here and circle outward, away from the boxes
constexpr float steering = 0.2f;
constexpr float cruising_speed = 15.0f;  // m/s; both worlds hold their cars near it
constexpr int tumbling_steps = 100;      // 2 s: the pile falls and settles
constexpr int resting_warm_up = 200;     // 4 s: the spread boxes have come to rest and sleep
constexpr int measured_steps = 1000;

enum class Layout { pile, spread };

// The pile: five layers of 40, staggered so that each layer tips over the one below. Spread: a grid of
// boxes apart from each other, resting on the ground.
glm::vec3 box_position(Layout layout, int i) {
    if (layout == Layout::spread) {
        return {1.5f * static_cast<float>(i % 20) - 15.0f, box_half,
                1.5f * static_cast<float>(i / 20) - 7.5f};
    }
    const int layer = i / 40, row = i % 40 / 8, column = i % 8;
    const float shift = 0.5f * static_cast<float>(layer % 2);
    return {1.05f * (static_cast<float>(column) + shift) - 4.0f, box_half + 1.05f * static_cast<float>(layer),
            1.05f * (static_cast<float>(row) + shift) - 2.5f};
}

Pose car_start(int i) {
    const float angle = 6.2831853f * static_cast<float>(i) / cars;
    return {{circle_radius * std::cos(angle), 1.0f, circle_radius * std::sin(angle)},
            glm::angleAxis(-angle, glm::vec3(0, 1, 0))};
}

// The shipped cars, so the bench drives what the game drives; the default tuning stands in for a missing one.
const VehicleTuning& shipped_car(int i) {
    static const std::vector<VehicleTuning> tunings =
        skyramp::car_prefab_tunings(std::string(SKYRAMP_SOURCE_DIR) + "/scenes/prefabs");
    static const VehicleTuning fallback;
    return static_cast<size_t>(i) < tunings.size() ? tunings[static_cast<size_t>(i)] : fallback;
}

const std::vector<glm::vec3> ground_vertices{{-ground_half, 0, -ground_half},
                                             {ground_half, 0, -ground_half},
                                             {ground_half, 0, ground_half},
                                             {-ground_half, 0, ground_half}};
const std::vector<std::uint32_t> ground_indices{0, 2, 1, 0, 3, 2};

// [SECTION] through the layer

struct LayerSandbox {
    explicit LayerSandbox(Layout layout) {
        BodyDesc ground;
        ground.shape = Shape::mesh(ground_vertices, ground_indices);
        world.create_body(ground);
        for (int i = 0; i < boxes; ++i) {
            BodyDesc box;
            box.shape = Shape::box(glm::vec3(box_half));
            box.mass = box_mass;
            box.pose.position = box_position(layout, i);
            world.create_body(box);
        }
        for (int i = 0; i < cars; ++i) {
            vehicles.push_back(std::make_unique<Vehicle>(world, shipped_car(i), car_start(i)));
        }
    }
    void step() {
        for (auto& car : vehicles) {
            VehicleInput input;
            input.accelerator = car->speed() < cruising_speed ? 1.0f : 0.0f;
            input.steering = steering;
            car->set_input(input);
        }
        world.step(game_step);
    }
    PhysicsWorld world;
    std::vector<std::unique_ptr<Vehicle>> vehicles;
};

// [SECTION] bare Bullet

struct BareSandbox {
    explicit BareSandbox(Layout layout) {
        world.setGravity(btVector3(0, -9.81f, 0));
        for (const glm::vec3& v : ground_vertices) coordinates.insert(coordinates.end(), {v.x, v.y, v.z});
        for (std::uint32_t i : ground_indices) indices.push_back(static_cast<int>(i));
        mesh = std::make_unique<btTriangleIndexVertexArray>(2, indices.data(), 3 * sizeof(int), 4,
                                                            coordinates.data(), 3 * sizeof(btScalar));
        ground_shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        add_body(ground_shape.get(), 0, btTransform::getIdentity());
        box_shape = std::make_unique<btBoxShape>(btVector3(box_half, box_half, box_half));
        for (int i = 0; i < boxes; ++i) {
            const glm::vec3 p = box_position(layout, i);
            add_body(box_shape.get(), box_mass,
                     btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        }
        raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
        for (int i = 0; i < cars; ++i) add_car(shipped_car(i), car_start(i));
    }

    ~BareSandbox() {
        for (auto& car : vehicles) world.removeAction(car.get());
        for (auto& body : bodies) world.removeRigidBody(body.get());
    }

    btRigidBody* add_body(btCollisionShape* shape, float mass, const btTransform& at) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = at;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }

    void add_car(const VehicleTuning& t, const Pose& start) {
        const btVector3 com(t.centre_of_mass.x, t.centre_of_mass.y, t.centre_of_mass.z);
        chassis_boxes.push_back(
            std::make_unique<btBoxShape>(btVector3(t.half_extents.x, t.half_extents.y, t.half_extents.z)));
        chassis_shapes.push_back(std::make_unique<btCompoundShape>());
        chassis_shapes.back()->addChildShape(btTransform(btQuaternion::getIdentity(), -com),
                                             chassis_boxes.back().get());
        const btQuaternion rotation(start.rotation.x, start.rotation.y, start.rotation.z, start.rotation.w);
        const btVector3 origin(start.position.x, start.position.y, start.position.z);
        btRigidBody* chassis = add_body(chassis_shapes.back().get(), t.mass,
                                        btTransform(rotation, origin + quatRotate(rotation, com)));
        chassis->setActivationState(DISABLE_DEACTIVATION);
        btRaycastVehicle::btVehicleTuning tuning;
        const float damping_unit =
            2.0f * std::sqrt(t.suspension_stiffness / static_cast<float>(t.wheels.size()));
        tuning.m_suspensionStiffness = t.suspension_stiffness;
        tuning.m_suspensionCompression = t.suspension_compression * damping_unit;
        tuning.m_suspensionDamping = t.suspension_relaxation * damping_unit;
        tuning.m_maxSuspensionTravelCm = t.suspension_travel * 100.0f;
        tuning.m_frictionSlip = t.friction_slip;
        tuning.m_maxSuspensionForce = 20.0f * t.mass * 9.81f;
        vehicles.push_back(std::make_unique<btRaycastVehicle>(tuning, chassis, raycaster.get()));
        btRaycastVehicle& car = *vehicles.back();
        car.setCoordinateSystem(0, 1, 2);
        for (const WheelPlacement& w : t.wheels) {
            const glm::vec3 at = w.position - t.centre_of_mass;
            car.addWheel(btVector3(at.x, at.y, at.z), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                         t.suspension_rest_length, t.wheel_radius, tuning, w.front)
                .m_rollInfluence = t.roll_influence;
        }
        for (int i = 0; i < car.getNumWheels(); ++i) {
            if (t.wheels[i].front) car.setSteeringValue(steering * t.steering_angle, i);
        }
        engine_forces.push_back(0.5f * t.max_engine_force);
        world.addAction(&car);
    }

    void step() {
        for (std::size_t c = 0; c < vehicles.size(); ++c) {
            btRaycastVehicle& car = *vehicles[c];
            const float speed = car.getCurrentSpeedKmHour() / 3.6f;
            for (int i = 2; i < car.getNumWheels(); ++i)
                car.applyEngineForce(speed < cruising_speed ? engine_forces[c] : 0, i);
        }
        for (int i = 0; i < substeps; ++i)
            world.stepSimulation(static_cast<btScalar>(game_step / substeps), 0);
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<btScalar> coordinates;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::unique_ptr<btBvhTriangleMeshShape> ground_shape;
    std::unique_ptr<btBoxShape> box_shape;
    std::vector<std::unique_ptr<btBoxShape>> chassis_boxes;
    std::vector<std::unique_ptr<btCompoundShape>> chassis_shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
    std::vector<float> engine_forces;
};

// Tumbling: every measured step is one of the first 100 of a fresh sandbox (rebuilt outside the timing).
template <typename Sandbox>
void tumbling(benchmark::State& state) {
    auto sandbox = std::make_unique<Sandbox>(Layout::pile);
    int age = 0;
    for (auto _ : state) {
        if (age == tumbling_steps) {
            state.PauseTiming();
            sandbox = std::make_unique<Sandbox>(Layout::pile);
            age = 0;
            state.ResumeTiming();
        }
        sandbox->step();
        ++age;
    }
}

// Resting: the same span of game time after the same warm-up in both worlds.
template <typename Sandbox>
void resting(benchmark::State& state) {
    Sandbox sandbox(Layout::spread);
    for (int i = 0; i < resting_warm_up; ++i) sandbox.step();
    for (auto _ : state) sandbox.step();
}

void BM_LayerTumbling(benchmark::State& state) {
    tumbling<LayerSandbox>(state);
}
void BM_BareTumbling(benchmark::State& state) {
    tumbling<BareSandbox>(state);
}
void BM_LayerResting(benchmark::State& state) {
    resting<LayerSandbox>(state);
}
void BM_BareResting(benchmark::State& state) {
    resting<BareSandbox>(state);
}

BENCHMARK(BM_LayerTumbling)->Iterations(measured_steps)->Repetitions(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareTumbling)->Iterations(measured_steps)->Repetitions(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayerResting)->Iterations(measured_steps)->Repetitions(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareResting)->Iterations(measured_steps)->Repetitions(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
