// The shipped cars by price: a dearer car is never slower, in top speed, in the sprint to 80 km/h, nor in
// handling, and the car screen's bars show that order. Prices are the menu scene's, tunings the prefabs'.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/physics/car_controller.h"
#include "platform/physics/vehicle.h"
#include "tests/platform/physics/tracks.h"

namespace skyramp::physics {
namespace {

constexpr float step = 0.02f;
constexpr float sprint_kmh = 80.0f;

/// The car screen's prices, car 0 first, as the menu scene ships them.
std::vector<int> shipped_prices() {
    std::ifstream file(std::string(SKYRAMP_SOURCE_DIR) + "/scenes/Menu.json");
    const nlohmann::json menu = nlohmann::json::parse(file, nullptr, false);
    std::vector<int> prices;
    std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& objects) {
        for (const nlohmann::json& object : objects) {
            for (const nlohmann::json& component : object.value("components", nlohmann::json::array()))
                if (component.value("type", "") == "carSelection")
                    prices = component["fields"]["coinsValue"].get<std::vector<int>>();
            visit(object.value("children", nlohmann::json::array()));
        }
    };
    if (menu.is_object()) visit(menu["objects"]);
    return prices;
}

struct Sprint {
    float top_kmh = 0.0f;
    float sprint_s = 0.0f;  ///< 0 to 80 km/h; infinity if never
};

/// Full throttle from rest on a long flat road until the speed stops rising.
Sprint full_throttle(const VehicleTuning& tuning) {
    PhysicsWorld world;
    testing::add_road(world, {{-20, 0}, {6000, 0}}, 20.0f);
    Vehicle car(world, tuning, {{0, 0.9f, 0}});
    VehicleInput input;
    input.accelerator = 1.0f;
    Sprint run{0.0f, INFINITY};
    for (int i = 1; i <= static_cast<int>(80.0f / step); ++i) {
        car.set_input(input);
        world.step(step);
        run.top_kmh = std::max(run.top_kmh, car.speed_kmh());
        if (std::isinf(run.sprint_s) && car.speed_kmh() >= sprint_kmh)
            run.sprint_s = static_cast<float>(i) * step;
    }
    return run;
}

TEST(CarOrder, DearerCarsAreNeverSlowerAndTheirBarsSayIt) {
    const std::vector<VehicleTuning> cars =
        car_prefab_tunings(std::string(SKYRAMP_SOURCE_DIR) + "/scenes/prefabs");
    const std::vector<int> prices = shipped_prices();
    ASSERT_EQ(cars.size(), 8u);
    ASSERT_EQ(prices.size(), cars.size());

    std::vector<Sprint> runs;
    std::printf("car  price  top km/h  0-80 km/h s\n");
    for (std::size_t k = 0; k < cars.size(); ++k) {
        runs.push_back(full_throttle(cars[k]));
        std::printf("%-9s %5d  %6.1f  %5.2f\n", cars[k].name.c_str(), prices[k], runs[k].top_kmh,
                    runs[k].sprint_s);
    }
    for (std::size_t k = 1; k < cars.size(); ++k) {
        const std::string pair = cars[k - 1].name + " -> " + cars[k].name;
        ASSERT_GT(prices[k], prices[k - 1]) << pair;
        EXPECT_GT(runs[k].top_kmh, runs[k - 1].top_kmh) << pair;
        EXPECT_LT(runs[k].sprint_s, runs[k - 1].sprint_s) << pair;
        const VehicleBars cheaper = vehicle_bars(cars[k - 1]), dearer = vehicle_bars(cars[k]);
        EXPECT_GT(dearer.top_speed, cheaper.top_speed) << pair;
        EXPECT_GT(dearer.acceleration, cheaper.acceleration) << pair;
        EXPECT_GT(dearer.handling, cheaper.handling) << pair;
    }
}

}  // namespace
}  // namespace skyramp::physics
