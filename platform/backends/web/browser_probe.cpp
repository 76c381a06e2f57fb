/*
 * Answers a page script with a JSON snapshot of the engine last given to set_browser_probe,
 * gathered afresh on each call from its scene, time, input and car controllers.
 */
#include "platform/backends/web/browser_probe.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>

#include <string>

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/physics/car_controller.h"

namespace skyramp {

namespace {

// Returns a reference to the pointer, so set_browser_probe can assign through it.
Engine*& probed() {
    static Engine* engine = nullptr;
    return engine;
}

nlohmann::json cars(Engine& engine) {
    nlohmann::json out = nlohmann::json::array();
    for (const CarController* car : engine.find_components<CarController>()) {
        const physics::VehicleInput& in = car->input();
        out.push_back({{"accelerator", in.accelerator}, {"brake", in.brake}, {"steering", in.steering}});
    }
    return out;
}

nlohmann::json state(Engine& engine) {
    const Input& input = engine.input();
    const Vec3 a = input.acceleration;
    const Time& time = engine.time();
    return {{"scene", engine.scenes().active_name()},
            {"frame", time.frame()},
            {"steps", time.game_ticks() / Time::fixed_step_ticks},
            {"axes", {{"Horizontal", input.axis("Horizontal")}, {"Vertical", input.axis("Vertical")}}},
            {"acceleration", {a.x, a.y, a.z}},
            {"cars", cars(engine)}};
}

}  // namespace

// The engine is not owned: pass null before it is destroyed, or the next probe reads a dead
// object.
void set_browser_probe(Engine* engine) {
    probed() = engine;
}

}  // namespace skyramp

extern "C" EMSCRIPTEN_KEEPALIVE const char* skyramp_probe() {
    // Static so that the returned pointer outlives the call; the next call overwrites the text.
    static std::string answer;
    skyramp::Engine* engine = skyramp::probed();
    answer = engine ? skyramp::state(*engine).dump() : "{}";
    return answer.c_str();
}
