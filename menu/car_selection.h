#pragma once
// The car-selection screen: browses the eight cars with their stat bars, buys a locked car with coins or
// unlocks it with rewarded videos counted across runs, and commits the car on view as the one to drive.
// A car is owned while its object carries the tag "Equiped"; the tags are rebuilt from "totalCar" on the
// first frame of each menu load. The stat bars show the tunings of the car prefabs.

#include <array>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

// Kept as spelled: scene data names this type, its fields and its operations so.
class carSelection : public Component {
public:
    static constexpr const char* owned_tag = "Equiped";

    // Scene data.
    std::vector<Ref<GameObject>> carModels;  ///< the 3D cars, in index order
    std::vector<Ref<GameObject>> carImages;  ///< the car pictures, in index order
    Ref<GameObject> carModelHolder;          ///< parent of the 3D cars; child k is car k
    Ref<GameObject> carImageHolder;          ///< parent of the pictures; child k is car k
    Ref<GameObject> AccelHolder;             ///< child k: car k's acceleration bar
    Ref<GameObject> SpeedHolder;             ///< child k: car k's top-speed bar
    Ref<GameObject> HandleHolder;            ///< child k: car k's handling bar
    std::vector<int> coinsValue;             ///< price in coins of each car
    Ref<GameObject> levelSelection;          ///< opened by carToSelect
    Ref<Text> coinTotal;                     ///< the balance on this screen
    Ref<Text> Price;                         ///< price of the car on view; its parent is the price badge
    Ref<Text> AdWatch;                       ///< "watched/required"; its parent is the watch-video badge
    Ref<GameObject> coinsWarning;
    Ref<GameObject> carLock;
    Ref<GameObject> BuyButton;
    Ref<GameObject> NextButton;
    float turntableSpeed = 0;  ///< degrees per second of real time the 3D cars' holder turns

    static void describe(Describer<carSelection>& d);
    void awake() override;
    void start() override;
    void update() override;

    /// Browse to the previous car; car 1 wraps to car 8.
    void LeftCar();
    /// Browse to the next car; car 8 wraps to car 1.
    void RightCar();
    /// Buys the car on view with coins (equal to the price is enough), or commits it when owned.
    void carBought();
    /// Asks the ad facade for a rewarded video toward the car on view.
    void ButtonClick_WatchRewarededAdToBuyCar();
    /// Counts a watched video toward the car on view; unlocks it at its required count.
    void AdCallBack_WatchedRewarededAdToBuyCar();
    /// Buys car `carNo` (only with more coins than its price) and opens level selection, or commits it.
    void carToSelect(int carNo);
    /// Stores the car on view as "CarOpen".
    void setCar();
    /// Shows the owned or locked controls for car `i`.
    void CheckCars(int i);
    /// Commits the car chosen by the last buy or select as "CarOpen" and lists it in "totalCar".
    void OnBuyingCoin();

    /// 1-based number of the car on view.
    [[nodiscard]] int car_on_view() const { return carOnView; }
    /// Videos required for the car last browsed to that has a requirement; 0 before any.
    [[nodiscard]] int current_car_ads() const { return currentCarAds; }
    [[nodiscard]] bool owned(int index) const;

private:
    [[nodiscard]] GameObject* car(int index) const;
    [[nodiscard]] int car_count() const { return static_cast<int>(cars.size()); }
    [[nodiscard]] int shown_car() const;
    [[nodiscard]] int price(int index) const;
    void CurrentCarBuyAds(int number);
    void carBoughtWithAds();
    void commit_owned(int index);
    void buy_car(int index);
    void list_owned(int index);
    void show_car(int index);
    void hide_all_cars();
    /// The acceleration, speed and handling holders, in the order of physics::VehicleBars.
    [[nodiscard]] std::array<const GameObject*, 3> stat_holders() const;
    void set_stat_bars(int index, bool shown);
    void fill_stat_bars();
    void read_stats();
    /// Car `index`'s acceleration, speed and handling, 0..1; zeros for a car without stats.
    [[nodiscard]] std::array<float, 3> bar_values(int index) const;

    std::vector<Ref<GameObject>> cars;        ///< carModels or carImages
    std::vector<std::array<float, 3>> stats;  ///< bar values of each car, read from its prefab
    Ref<GameObject> carHolder;                ///< carModelHolder or carImageHolder
    int currentCarAds = 0;
    int carOnView = 1;
    int whichCar = 0;
};

}  // namespace skyramp
