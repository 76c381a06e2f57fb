/*
 * Reads saved progress from the SaveStore and makes it fit for use; the functions here never write
 * to the store. Integer entries are forced into their range, the owned-car text is decoded
 * character by character into a bitset, and the video counters are looked up under keys built from
 * the car number. Out-of-range entries and stray characters are logged, and the caller still gets
 * a usable result.
 */
#include "progress/player_progress.h"

#include <algorithm>

#include "platform/store/log.h"

namespace skyramp::progress {

std::int32_t read(const SaveStore& store, IntEntry entry) {
    const std::int32_t value = store.get_int(entry.key, entry.fallback);
    // Only the returned value is corrected: a stored "LevelsUnlockedEasy" of 12 reads as 10, stays
    // 12 in the store and is logged again on the next read.
    const std::int32_t clamped = std::clamp(value, entry.low, entry.high);
    if (clamped != value)
        log::error(std::string(entry.key) + ": stored " + std::to_string(value) + " is outside " +
                   std::to_string(entry.low) + " to " + std::to_string(entry.high) + "; using " +
                   std::to_string(clamped));
    return clamped;
}

std::string read(const SaveStore& store, TextEntry entry) {
    return store.get_text(entry.key, entry.fallback);
}

namespace {

// Bytes of the UTF-8 character at `at`: an error line names whole characters, never half of one. A byte
// that starts no character, or whose character is cut short, counts alone.
size_t character_length(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte announces the length, so 0xe2 means three bytes; 0x80 to 0xc1 and values above
    // 0xf4 cannot start a character.
    const size_t length = lead > 0xf4 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 1;
    if (length == 1 || at + length > text.size()) return 1;
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80) return 1;
    return length;
}

}  // namespace

OwnedCars owned_cars(const SaveStore& store) {
    OwnedCars owned;
    owned.set(0);
    const std::string text = read(store, total_car);
    for (size_t at = 0; at < text.size();) {
        const size_t length = character_length(text, at);
        const int index = text[at] - '0';
        // With eight cars, "0338" marks cars 0 and 3: the repeated digit sets the same bit, and
        // the 8 is logged.
        if (length == 1 && index >= 0 && index < car_count) {
            owned.set(static_cast<size_t>(index));
        } else {
            log::error("totalCar: skipped bad character '" + text.substr(at, length) +
                       "', car indices are 0 to " + std::to_string(car_count - 1));
        }
        // The length is at least 1, so the loop always advances.
        at += length;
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
