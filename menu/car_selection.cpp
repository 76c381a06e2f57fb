/*
 * Runs a car picker whose current choice is simply the active child of one holder. Device memory
 * decides whether that holder contains pictures or models, and the stat bars are computed from the
 * car prefabs. The arrows read the active index, hide everything and show the neighbour; buying
 * with coins or videos acts on that same index. Ownership is kept twice, as a tag on the car
 * object for this screen and as text in the store, so a purchase has to write both. Beside the
 * zero-based index runs carOnView, a number counted from one that selects the video counter.
 */
#include "menu/car_selection.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "ads/ads_wrapper.h"
#include "menu/device_quality.h"
#include "menu/menu_controllers.h"
#include "menu/scene_refs.h"
#include "platform/anim/tween.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_manager.h"
#include "platform/physics/car_controller.h"
#include "platform/physics/vehicle.h"
#include "platform/store/log.h"
#include "progress/player_progress.h"

namespace skyramp {

namespace {

constexpr double bar_fill_seconds = 0.4;

/// The image of a stat bar that shows its value: the first one with a fill.
Image* bar_fill(const GameObject* bar) {
    if (!bar) return nullptr;
    for (Image* image : bar->get_components_in_children<Image>())
        if (image->fillMethod != static_cast<int>(FillMethod::none)) return image;
    return nullptr;
}

// Toggles the label's parent rather than the label, so whatever else sits under that parent
// disappears with it. A label that is unset or has no parent is left alone.
void set_parent_shown(const Ref<Text>& label, bool shown) {
    if (const Text* text = label.get())
        if (GameObject* parent = text->game_object().parent()) parent->set_active(shown);
}

}  // namespace

void carSelection::describe(Describer<carSelection>& d) {
    d.field("carModels", &carSelection::carModels)
        .field("carImages", &carSelection::carImages)
        .field("carModelHolder", &carSelection::carModelHolder)
        .field("carImageHolder", &carSelection::carImageHolder)
        .field("AccelHolder", &carSelection::AccelHolder)
        .field("SpeedHolder", &carSelection::SpeedHolder)
        .field("HandleHolder", &carSelection::HandleHolder)
        .field("coinsValue", &carSelection::coinsValue)
        .field("levelSelection", &carSelection::levelSelection)
        .field("coinTotal", &carSelection::coinTotal)
        .field("Price", &carSelection::Price)
        .field("AdWatch", &carSelection::AdWatch)
        .field("coinsWarning", &carSelection::coinsWarning)
        .field("carLock", &carSelection::carLock)
        .field("BuyButton", &carSelection::BuyButton)
        .field("NextButton", &carSelection::NextButton)
        .field("turntableSpeed", &carSelection::turntableSpeed)
        .operation("LeftCar", &carSelection::LeftCar)
        .operation("RightCar", &carSelection::RightCar)
        .operation("carBought", &carSelection::carBought)
        .operation("ButtonClick_WatchRewarededAdToBuyCar",
                   &carSelection::ButtonClick_WatchRewarededAdToBuyCar)
        .operation("AdCallBack_WatchedRewarededAdToBuyCar",
                   &carSelection::AdCallBack_WatchedRewarededAdToBuyCar)
        .operation("carToSelect", &carSelection::carToSelect)
        .operation("setCar", &carSelection::setCar)
        .operation("CheckCars", &carSelection::CheckCars)
        .operation("OnBuyingCoin", &carSelection::OnBuyingCoin);
}

// Holder and list are switched together, because shown_car returns a position among the holder's
// children that is then used as an index into cars. The stats must be read before the bars are
// filled, or bar_values would return zeros.
void carSelection::awake() {
    const bool pictures = device_quality::low_memory(engine().device());
    carHolder = pictures ? carImageHolder : carModelHolder;
    cars = pictures ? carImages : carModels;
    if (GameObject* holder = carHolder.get())
        if (GameObject* parent = holder->parent()) parent->set_active(true);
    read_stats();
    fill_stat_bars();
}

// Tags have to be set before show_car, since CheckCars tells owned from locked by the tag alone.
// If no car is active, shown_car gives -1 and the first car is shown.
void carSelection::start() {
    SaveStore& store = engine().store();
    set_text(coinTotal, std::to_string(progress::read(store, progress::coins)));
    const progress::OwnedCars owned_cars = progress::owned_cars(store);
    for (int k = 0; k < car_count(); ++k)
        if (owned_cars.test(static_cast<size_t>(k)))
            if (GameObject* g = car(k)) g->tag = owned_tag;
    // Only the car on view shows its bars, so the bars of other owned cars never cover them.
    show_car(std::max(shown_car(), 0));
}

void carSelection::update() {
    // Only models turn, not pictures. Real time keeps the turntable moving while game time is
    // stopped.
    if (turntableSpeed == 0 || carHolder != carModelHolder) return;
    if (GameObject* holder = carHolder.get())
        holder->transform().rotate(
            Vec3(0, turntableSpeed * static_cast<float>(engine().time().real_delta()), 0));
}

GameObject* carSelection::car(int index) const {
    if (index < 0 || index >= car_count()) return nullptr;
    return cars[static_cast<size_t>(index)].get();
}

bool carSelection::owned(int index) const {
    const GameObject* g = car(index);
    return g && g->tag == owned_tag;
}

// Returns -1 when no child is active, and the highest index when several are. The order of the
// children has to match cars, coinsValue and the bars under each stat holder.
int carSelection::shown_car() const {
    int shown = -1;
    if (const GameObject* holder = carHolder.get())
        for (size_t k = 0; k < holder->children().size(); ++k)
            if (holder->children()[k]->active_self()) shown = static_cast<int>(k);
    return shown;
}

// A car without an entry in coinsValue counts as costing 0.
int carSelection::price(int index) const {
    if (index < 0 || index >= static_cast<int>(coinsValue.size())) return 0;
    return coinsValue[static_cast<size_t>(index)];
}

// The purchase controls and the Next button exclude each other. An index with no car behind it
// counts as not owned and shows the locked state.
void carSelection::CheckCars(int i) {
    const bool is_owned = owned(i);
    set_shown(BuyButton, !is_owned);
    set_parent_shown(Price, !is_owned);
    set_parent_shown(AdWatch, !is_owned);
    set_shown(carLock, !is_owned);
    set_shown(NextButton, is_owned);
}

void carSelection::hide_all_cars() {
    for (int k = 0; k < car_count(); ++k) {
        if (GameObject* g = car(k)) g->set_active(false);
        set_stat_bars(k, false);
    }
}

// Hides nothing itself, so a caller that changes cars runs hide_all_cars first; otherwise two cars
// stay active and shown_car reports the higher one.
void carSelection::show_car(int index) {
    CheckCars(index);
    if (GameObject* g = car(index)) g->set_active(true);
    set_stat_bars(index, true);
    set_text(Price, std::to_string(price(index)));
}

// The bars come from the tunings of the car prefabs the levels drive, so they always tell how a car drives.
void carSelection::read_stats() {
    stats.clear();
    for (int k = 0; k < car_count(); ++k) {
        const std::string name = "prefabs/car" + std::to_string(k);
        std::string label, error;
        std::optional<physics::VehicleTuning> tuning;
        if (auto doc = engine().scenes().read_document(name, label, error))
            tuning = prefab_tuning(*doc, error);
        if (!tuning) log::error("carSelection: no stats for car " + std::to_string(k) + ": " + error);
        // A car whose prefab cannot be read still gets an entry with default bars. Skipping it
        // would shift the later ones: without an entry for car 1, the stats of car 2 would sit at
        // index 1.
        const physics::VehicleBars bars = tuning ? physics::vehicle_bars(*tuning) : physics::VehicleBars{};
        stats.push_back({bars.acceleration, bars.top_speed, bars.handling});
    }
}

std::array<float, 3> carSelection::bar_values(int index) const {
    if (index < 0 || index >= static_cast<int>(stats.size())) return {0, 0, 0};
    return stats[static_cast<size_t>(index)];
}

std::array<const GameObject*, 3> carSelection::stat_holders() const {
    return {AccelHolder.get(), SpeedHolder.get(), HandleHolder.get()};
}

void carSelection::set_stat_bars(int index, bool shown) {
    const auto values = bar_values(index);
    const auto holders = stat_holders();
    for (size_t h = 0; h < holders.size(); ++h) {
        GameObject* bar = child_at(holders[h], static_cast<size_t>(index));
        if (!bar) continue;
        bar->set_active(shown);
        // A bar being shown restarts from empty and sweeps up to its value; one being hidden keeps
        // its fill. Values and holders share the order acceleration, speed, handling, so h pairs
        // them.
        if (Image* fill = shown ? bar_fill(bar) : nullptr) {
            fill->fillAmount = 0;
            engine().tweens().fill_to(*fill, values[h], bar_fill_seconds, {.clock = TweenClock::real});
        }
    }
}

// Sets the final values of all cars at once, without animation. Showing a car later replays the
// sweep for its own bars only.
void carSelection::fill_stat_bars() {
    const auto holders = stat_holders();
    for (int k = 0; k < car_count(); ++k) {
        const auto values = bar_values(k);
        for (size_t h = 0; h < holders.size(); ++h)
            if (Image* fill = bar_fill(child_at(holders[h], static_cast<size_t>(k))))
                fill->fillAmount = values[h];
    }
}

void carSelection::RightCar() {
    if (carOnView <= progress::car_count - 1) CurrentCarBuyAds(++carOnView);
    // Must be read before hide_all_cars, after which shown_car would give -1 and each press would
    // land on the first car.
    const int shown = shown_car();
    hide_all_cars();
    int next = shown + 1;
    // Wraps index and number together: with five cars, index 4 gives 5, which becomes index 0 and
    // number 1.
    if (next >= car_count()) {
        carOnView = 1;
        next = 0;
    }
    show_car(next);
}

void carSelection::LeftCar() {
    if (carOnView >= 2) CurrentCarBuyAds(--carOnView);
    const int shown = shown_car();
    hide_all_cars();
    int next = shown - 1;
    // Both the first car and no active car wrap to the last one. The number comes from
    // progress::car_count and the index from the length of cars, so the two sizes have to agree.
    if (shown <= 0) {
        carOnView = progress::car_count;
        CurrentCarBuyAds(carOnView);
        next = car_count() - 1;
    }
    show_car(next);
}

// Takes the number counted from one. With one video watched of three needed the label reads "1/3";
// for a car with no video count, the label and currentCarAds keep their previous values.
void carSelection::CurrentCarBuyAds(int number) {
    const std::optional<std::int32_t> needed = progress::videos_needed(number);
    if (!needed) return;
    currentCarAds = *needed;
    set_text(AdWatch, std::to_string(progress::car_rewarded_ads_watched(engine().store(), number)) + "/" +
                          std::to_string(*needed));
}

// Appends without looking for the index first: "01" becomes "013" for car 3, and "0133" if car 3
// is listed again. The length of the text is therefore no count of owned cars.
void carSelection::list_owned(int index) {
    SaveStore& store = engine().store();
    store.set_text(progress::total_car.key,
                   progress::read(store, progress::total_car) + std::to_string(index));
    store.set_int(progress::car_open.key, index);
}

// Charges without comparing balance and price; the callers do that beforehand. The tag must be set
// before CheckCars runs, or the buy controls would stay up for a car just paid for.
void carSelection::buy_car(int index) {
    SaveStore& store = engine().store();
    const std::int32_t balance = progress::add_coins(store, -std::int64_t{price(index)});
    list_owned(index);
    if (GameObject* g = car(index)) g->tag = owned_tag;
    if (MenuControllers* menu = engine().find_component<MenuControllers>()) menu->UpdateCoins();
    set_text(coinTotal, std::to_string(balance));
    CheckCars(index);
}

// For a car that is already owned, so no coins are taken. whichCar has to be set before
// OnBuyingCoin, which reads its index from there.
void carSelection::commit_owned(int index) {
    whichCar = index;
    set_shown(NextButton, true);
    set_parent_shown(Price, false);
    set_shown(BuyButton, false);
    OnBuyingCoin();
}

// A balance equal to the price is enough: at a price of 500, 500 coins buy the car and 499 bring
// up the warning.
void carSelection::carBought() {
    const int k = shown_car();
    if (k < 0) return;
    if (owned(k)) {
        commit_owned(k);
    } else if (progress::read(engine().store(), progress::coins) < price(k)) {
        whichCar = k;
        CheckCars(k);
        set_shown(coinsWarning, true);
    } else {
        buy_car(k);
    }
}

// Checks neither ownership nor coins, so whichCar must already name a car the player owns.
void carSelection::OnBuyingCoin() {
    list_owned(whichCar);
}

void carSelection::ButtonClick_WatchRewarededAdToBuyCar() {
    AdsWrapper* facade = AdsWrapper::Instance();
    if (!facade) {
        log::error("carSelection: no AdsWrapper; car video not asked for");
        return;
    }
    // The callback holds a Ref and looks the screen up again when it runs, so a reward that
    // arrives after the screen is gone does nothing.
    facade->ShowRewardedAd([self = Ref<carSelection>(this)] {
        if (carSelection* screen = self.get()) screen->AdCallBack_WatchedRewarededAdToBuyCar();
    });
}

// The count is kept in the store per car. With three needed and two stored, this video writes 3
// and unlocks the car; with one stored it writes 2 and the car stays locked. The counter belongs
// to carOnView but the unlock goes to the active car, so both must point at the same one.
void carSelection::AdCallBack_WatchedRewarededAdToBuyCar() {
    const std::optional<std::int32_t> needed = progress::videos_needed(carOnView);
    if (!needed) {
        if (currentCarAds <= 0) carBoughtWithAds();
        return;
    }
    SaveStore& store = engine().store();
    const int watched = progress::car_rewarded_ads_watched(store, carOnView) + 1;
    store.set_int(progress::car_rewarded_ads_watched_key(carOnView), watched);
    set_text(AdWatch, std::to_string(watched) + "/" + std::to_string(*needed));
    if (watched >= *needed) carBoughtWithAds();
}

// Unlocks as buy_car does, but leaves the coin balance alone.
void carSelection::carBoughtWithAds() {
    const int k = shown_car();
    if (k < 0) return;
    if (owned(k)) {
        commit_owned(k);
        return;
    }
    list_owned(k);
    if (GameObject* g = car(k)) g->tag = owned_tag;
    CheckCars(k);
}

// Works on the index passed in, not on the car in view. A purchase here moves straight on to level
// selection and closes this object, while an owned car is only recorded as the choice.
void carSelection::carToSelect(int carNo) {
    if (!car(carNo)) {
        log::error("carToSelect: there is no car " + std::to_string(carNo));
        return;
    }
    if (owned(carNo)) {
        whichCar = carNo;
        OnBuyingCoin();
    } else if (price(carNo) < progress::read(engine().store(), progress::coins)) {
        buy_car(carNo);
        set_shown(levelSelection, true);
        game_object().set_active(false);
    } else {
        set_shown(coinsWarning, true);
        whichCar = carNo;
    }
}

// With no car active the stored choice stays as it was.
void carSelection::setCar() {
    for (int k = 0; k < car_count(); ++k)
        if (const GameObject* g = car(k); g && g->active_self())
            engine().store().set_int(progress::car_open.key, k);
}

}  // namespace skyramp
