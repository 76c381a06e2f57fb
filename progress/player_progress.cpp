#include "progress/player_progress.h"

#include <algorithm>

#include "platform/log.h"

namespace skyramp::progress {

std::int32_t read(const SaveStore& store, IntEntry entry) {
    return store.get_int(entry.key, entry.fallback);
}

std::string read(const SaveStore& store, TextEntry entry) {
    return store.get_text(entry.key, entry.fallback);
}

OwnedCars owned_cars(const SaveStore& store) {
    OwnedCars owned;
    owned.set(0);
    for (const char character : read(store, total_car)) {
        const int index = character - '0';
        if (index >= 0 && index < car_count) {
            owned.set(static_cast<size_t>(index));
        } else {
            log::error(std::string("totalCar: skipped bad character '") + character +
                       "', car indices are 0 to " + std::to_string(car_count - 1));
        }
    }
    return owned;
}

std::optional<std::int32_t> videos_needed(int car_number) {
    const auto* unlock =
        std::find_if(car_video_unlocks.begin(), car_video_unlocks.end(),
                     [&](const CarVideoUnlock& car) { return car.car_number == car_number; });
    if (unlock == car_video_unlocks.end()) return std::nullopt;
    return unlock->videos_needed;
}

std::string car_rewarded_ads_watched_key(int car_number) {
    return "Car" + std::to_string(car_number) + "RewardedAdsWatched";
}

std::int32_t car_rewarded_ads_watched(const SaveStore& store, int car_number) {
    return store.get_int(car_rewarded_ads_watched_key(car_number), 0);
}

}  // namespace skyramp::progress
