#pragma once
// The keys of everything the game remembers between runs, and what their readers fall back to on a fresh
// install. The rules that change a value live with the code that applies them.
// Kept as spelled: every key and fallback here is players' saved progress; a renamed key loses it.

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/save_store.h"

namespace skyramp::progress {

/// An integer entry: its store key, the value read while the key is absent, and the range the game writes.
struct IntEntry {
    std::string_view key;
    std::int32_t fallback;
    std::int32_t low = std::numeric_limits<std::int32_t>::min();
    std::int32_t high = std::numeric_limits<std::int32_t>::max();
};

/// A text entry: its store key and the value read while the key is absent.
struct TextEntry {
    std::string_view key;
    std::string_view fallback;
};

/// Format of "M_time" for strftime/strptime: local date and time to the second, written and read alike.
inline constexpr const char* date_time_format = "%Y-%m-%d %H:%M:%S";

inline constexpr IntEntry coins{"Coins", 0};           ///< coin balance
inline constexpr IntEntry car_open{"CarOpen", 0};      ///< list index of the car driven
inline constexpr TextEntry total_car{"totalCar", ""};  ///< owned cars as digits: use owned_cars()
inline constexpr IntEntry first_time_opening{"FIRSTTIMEOPENING", 1};  ///< 1 until "totalCar" is set up
inline constexpr int level_count = 10;
inline constexpr IntEntry levels_unlocked_easy{"LevelsUnlockedEasy", 1, 1,
                                               level_count};  ///< highest open Easy
inline constexpr IntEntry levels_unlocked_expert{"LevelsUnlockedExpert", 1, 1,
                                                 level_count};  ///< same, Expert
inline constexpr IntEntry tutorial_done{"TutorialDone", 0};     ///< 1 once the tutorial level was completed
inline constexpr IntEntry open_once{"OpenOnce", 0};             ///< 1 once the daily-reward panel was shown
inline constexpr TextEntry m_time{"M_time", "2019-06-12 18:32:00"};  ///< last gift due, in date_time_format
inline constexpr IntEntry m_day{"M_Day", 1};                         ///< day of the daily-reward cycle
inline constexpr IntEntry last_collected_gift{"LastCollectedGift", 1};  ///< last daily gift collected, 1-7
inline constexpr IntEntry set_consent{"setConsent", 0};          ///< 1 when personalised ads were accepted
inline constexpr IntEntry show_consent{"showConsent", 0};        ///< 1 once the consent dialog was answered
inline constexpr std::string_view rate_clicked = "RateClicked";  ///< set to 1, never read back
inline constexpr TextEntry asset_bundle_hash{"AssetBundleHash", ""};  ///< hash of the last fetched package

/// The stored integer clamped to the entry's range, or the entry's fallback while the key is absent or holds
/// a text. A stored value outside the range is logged as an error line: every reader of an entry sees the
/// same value, so none of them can act on one the others refuse.
[[nodiscard]] std::int32_t read(const SaveStore& store, IntEntry entry);
/// The stored text, or the entry's fallback while the key is absent or holds an integer.
[[nodiscard]] std::string read(const SaveStore& store, TextEntry entry);

/// Adds `amount` (negative to charge) to "Coins", saturating at the limits of a 32-bit integer, and returns
/// the new balance. Every coin credit goes through here. Inline: the ad code credits coins without linking
/// the level library.
inline std::int32_t add_coins(SaveStore& store, std::int64_t amount) {
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    const std::int64_t sum = std::int64_t{store.get_int(coins.key, coins.fallback)} + amount;
    const auto balance = static_cast<std::int32_t>(std::clamp(sum, lowest, highest));
    store.set_int(coins.key, balance);
    return balance;
}

inline constexpr int car_count = 8;
/// Owned cars by list index (0 to 7).
using OwnedCars = std::bitset<car_count>;

/// The cars "totalCar" marks owned, car 0 always; logs one error line per character that is no car index.
[[nodiscard]] OwnedCars owned_cars(const SaveStore& store);

/// A car that rewarded videos unlock: its carousel number N (list index N - 1) and the videos it takes.
struct CarVideoUnlock {
    int car_number;
    std::int32_t videos_needed;
};

inline constexpr std::array<CarVideoUnlock, 7> car_video_unlocks{{
    {2, 3},
    {3, 5},
    {4, 6},
    {5, 7},
    {6, 8},
    {7, 9},
    {8, 10},
}};

/// Videos that unlock carousel car `car_number`; none for a car that videos do not unlock (car 1).
[[nodiscard]] std::optional<std::int32_t> videos_needed(int car_number);
/// The key "Car<N>RewardedAdsWatched" counting videos toward carousel car N (2 to 8).
[[nodiscard]] std::string car_rewarded_ads_watched_key(int car_number);
/// Videos watched so far toward carousel car N (2 to 8); 0 while none.
[[nodiscard]] std::int32_t car_rewarded_ads_watched(const SaveStore& store, int car_number);

}  // namespace skyramp::progress
