#include "progress/player_progress.h"

#include <gtest/gtest.h>

#include <ctime>
#include <iomanip>
#include <limits>
#include <optional>
#include <sstream>
#include <tuple>

#include "platform/device/local_time.h"
#include "platform/store/log.h"

namespace skyramp::progress {
namespace {

// [Progress] A fresh install has no entries: every reader must come back with the table's default, and a
// stored value under the exact key text must win over it.

struct IntRow {
    IntEntry entry;
    const char* key;
    std::int32_t fresh;
};

const IntRow kIntRows[] = {
    {coins, "Coins", 0},                              // balance 0
    {car_open, "CarOpen", 0},                         // driving car 0
    {first_time_opening, "FIRSTTIMEOPENING", 1},      // owned cars still to be set up
    {levels_unlocked_easy, "LevelsUnlockedEasy", 1},  // level 1 open in both modes
    {levels_unlocked_expert, "LevelsUnlockedExpert", 1},
    {tutorial_done, "TutorialDone", 0},  // tutorial pending
    {open_once, "OpenOnce", 0},          // daily-reward panel opens at start-up
    {m_day, "M_Day", 1},
    {last_collected_gift, "LastCollectedGift", 1},
    {set_consent, "setConsent", 0},
    {show_consent, "showConsent", 0},  // consent dialog offered
};

TEST(ProgressEntries, IntegersReadDefaultOnFreshInstallAndStoredValueAfter) {
    for (const auto& row : kIntRows) {
        SCOPED_TRACE(row.key);
        MemorySaveStore store;
        EXPECT_EQ(row.entry.key, row.key);
        EXPECT_EQ(read(store, row.entry), row.fresh);
        store.set_int(row.key, 7);
        EXPECT_EQ(read(store, row.entry), 7);
    }
}

// [Checked read] a stored value outside the range the game writes reads as the nearest value inside it,
// with an error line, for every reader alike (the menu shows it, the level completion compares it).
TEST(ProgressEntries, OpenLevelsOutsideOneToTenReadClampedWithAnErrorLine) {
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    const struct {
        std::int32_t stored;
        std::int32_t read;
    } rows[] = {{0, 1}, {-5, 1}, {lowest, 1}, {11, 10}, {1, 1}, {10, 10}};
    for (const IntEntry entry : {levels_unlocked_easy, levels_unlocked_expert}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(entry.key) + " " + std::to_string(row.stored));
            auto capture = std::make_shared<CaptureSink>();
            const auto attached = log::attach(capture);
            MemorySaveStore store;
            store.set_int(entry.key, row.stored);
            EXPECT_EQ(read(store, entry), row.read);
            if (row.read == row.stored) {
                EXPECT_TRUE(capture->lines.empty());
            } else {
                EXPECT_TRUE(capture->contains(std::string(entry.key) + ": stored " +
                                              std::to_string(row.stored) + " is outside 1 to 10; using " +
                                              std::to_string(row.read)));
            }
        }
    }
}

TEST(ProgressEntries, TextsReadDefaultOnFreshInstallAndStoredValueAfter) {
    const struct {
        TextEntry entry;
        const char* key;
        const char* fresh;
    } rows[] = {
        {total_car, "totalCar", ""},                 // decoded as car 0 only
        {asset_bundle_hash, "AssetBundleHash", ""},  // never matches the server's hash
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        MemorySaveStore store;
        EXPECT_EQ(row.entry.key, row.key);
        EXPECT_EQ(read(store, row.entry), row.fresh);
        store.set_text(row.key, "stored");
        EXPECT_EQ(read(store, row.entry), "stored");
    }
}

std::tm parse_date_time(const std::string& text) {
    std::tm parsed{};
    std::istringstream in(text);
    in >> std::get_time(&parsed, date_time_format);
    EXPECT_FALSE(in.fail()) << "cannot read back '" << text << "'";
    parsed.tm_isdst = -1;
    return parsed;
}

TEST(ProgressEntries, DailyGiftIsDueOnFreshInstall) {
    EXPECT_EQ(m_time.key, "M_time");
    MemorySaveStore store;
    std::tm last_gift = parse_date_time(read(store, m_time));
    EXPECT_EQ(std::make_tuple(last_gift.tm_year + 1900, last_gift.tm_mon + 1, last_gift.tm_mday,
                              last_gift.tm_hour, last_gift.tm_min, last_gift.tm_sec),
              std::make_tuple(2019, 6, 12, 18, 32, 0));
    EXPECT_GE(std::difftime(std::time(nullptr), std::mktime(&last_gift)), 24 * 3600.0);
}

// [M_time] texts naming instants far from now, or no date at all, are unreadable rather than wrapped.
TEST(ProgressEntries, DateTimesFarFromNowOrImpossibleAreUnreadable) {
    for (const char* text :
         {"9999-12-31 23:59:59", "0001-01-01 00:00:00", "2300-01-01 00:00:00", "1600-06-01 12:00:00",
          "9999-99-99 99:99:99", "2026-13-01 00:00:00", "2026-00-10 00:00:00", "2026-12-24 24:00:00"})
        EXPECT_FALSE(local_time::parse(text, date_time_format)) << text;
    for (const char* text : {"2262-01-01 00:00:00", "1700-01-01 00:00:00", "2026-12-24 23:59:59"}) {
        const auto instant = local_time::parse(text, date_time_format);
        ASSERT_TRUE(instant) << text;
        EXPECT_EQ(local_time::format(*instant, date_time_format), text);
    }
}

TEST(ProgressEntries, DateTimeFormatReadsBackWhatItWrote) {
    std::tm written{};
    written.tm_year = 2031 - 1900;
    written.tm_mon = 11;
    written.tm_mday = 31;
    written.tm_hour = 23;
    written.tm_min = 59;
    written.tm_sec = 58;
    std::ostringstream out;
    out << std::put_time(&written, date_time_format);
    const std::tm parsed = parse_date_time(out.str());
    EXPECT_EQ(std::make_tuple(parsed.tm_year, parsed.tm_mon, parsed.tm_mday, parsed.tm_hour, parsed.tm_min,
                              parsed.tm_sec),
              std::make_tuple(written.tm_year, written.tm_mon, written.tm_mday, written.tm_hour,
                              written.tm_min, written.tm_sec));
}

// [Progress][totalCar] Digits are list indices; car 0 is owned whatever the text holds.

struct OwnedCase {
    const char* total_car;
    const char* owned;  // list indices 7..0, as std::bitset prints them
    size_t skipped;
};

void PrintTo(const OwnedCase& owned, std::ostream* out) {
    *out << '"' << owned.total_car << '"';
}

class OwnedCarsDecoding : public ::testing::TestWithParam<OwnedCase> {
protected:
    std::shared_ptr<CaptureSink> capture_ = std::make_shared<CaptureSink>();
    std::shared_ptr<void> attached_ = log::attach(capture_);
};

TEST_P(OwnedCarsDecoding, MarksEachDigitAndSkipsTheRest) {
    MemorySaveStore store;
    store.set_text("totalCar", GetParam().total_car);
    EXPECT_EQ(owned_cars(store), OwnedCars(GetParam().owned));
    EXPECT_EQ(capture_->lines.size(), GetParam().skipped);
    for (const auto& line : capture_->lines) EXPECT_EQ(line.level, LogLevel::error);
}

INSTANTIATE_TEST_SUITE_P(Texts, OwnedCarsDecoding,
                         ::testing::Values(OwnedCase{"", "00000001", 0},     // fresh install
                                           OwnedCase{"0", "00000001", 0},    // first run
                                           OwnedCase{"033", "00001001", 0},  // bought 3, confirmed it again
                                           OwnedCase{"5", "00100001", 0},    // car 0 without its digit
                                           OwnedCase{"76543210", "11111111", 0},  // every car, any order
                                           OwnedCase{"3x8-", "00001001", 3}));    // outside the format

// The line names a whole character, never half of one, and bytes that are not UTF-8 come out escaped.
TEST(OwnedCars, NamesTheSkippedCharacter) {
    const struct {
        std::string total_car;
        std::string named;
    } rows[] = {
        {"2x", "x"},
        {"2\xC3\xA9", "\xC3\xA9"},          // é
        {"2\xE2\x82\xAC", "\xE2\x82\xAC"},  // €
        {"2\xC3", "\\xC3"},                 // a character cut off by the end of the text
        {"2\xFF", "\\xFF"},
        {"\xC3\x32", "\\xC3"},  // a lead byte without its continuation keeps the digit after it ('2')
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.named);
        auto capture = std::make_shared<CaptureSink>();
        const auto attached = log::attach(capture);
        MemorySaveStore store;
        store.set_text("totalCar", row.total_car);
        EXPECT_EQ(owned_cars(store), OwnedCars("00000101"));
        ASSERT_EQ(capture->lines.size(), 1u);
        EXPECT_EQ(capture->lines[0].text,
                  "totalCar: skipped bad character '" + row.named + "', car indices are 0 to 7");
    }
}

// [Progress][videos] Carousel cars 2 to 8 unlock after 3, 5, 6, 7, 8, 9 and 10 rewarded videos.

TEST(CarVideos, ThresholdsAndCountersByCarouselNumber) {
    const struct {
        int car_number;
        const char* key;
        std::int32_t needed;
    } rows[] = {
        {2, "Car2RewardedAdsWatched", 3},  {3, "Car3RewardedAdsWatched", 5}, {4, "Car4RewardedAdsWatched", 6},
        {5, "Car5RewardedAdsWatched", 7},  {6, "Car6RewardedAdsWatched", 8}, {7, "Car7RewardedAdsWatched", 9},
        {8, "Car8RewardedAdsWatched", 10},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        MemorySaveStore store;
        EXPECT_EQ(car_rewarded_ads_watched_key(row.car_number), row.key);
        EXPECT_EQ(videos_needed(row.car_number), row.needed);
        EXPECT_EQ(car_rewarded_ads_watched(store, row.car_number), 0);
        store.set_int(row.key, 2);
        EXPECT_EQ(car_rewarded_ads_watched(store, row.car_number), 2);
    }
}

TEST(CarVideos, CarsOutsideTheTableHaveNoVideoUnlock) {
    for (const int car_number : {0, 1, 9}) EXPECT_EQ(videos_needed(car_number), std::nullopt) << car_number;
}

// [Coins] Every credit and charge saturates at the ends of the stored 32-bit balance instead of wrapping.
TEST(Coins, CreditsAndChargesSaturateAtTheEndsOfTheBalance) {
    constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t bottom = std::numeric_limits<std::int32_t>::min();
    const struct {
        std::optional<std::int32_t> stored;  ///< none: a fresh install
        std::int64_t amount;
        std::int32_t balance;
    } rows[] = {
        {std::nullopt, 400, 400},          // the first credit of a fresh install
        {250, -300, -50},                  // a charge the caller did not check
        {2147483600, 100, top},            // a daily gift past the top
        {top, 400, top},                   // a full balance stays full
        {bottom + 100, -300, bottom},      // the bottom holds too
        {10, std::int64_t{top} * 4, top},  // an amount past 32 bits
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.stored.value_or(0)) + " + " + std::to_string(row.amount));
        MemorySaveStore store;
        if (row.stored) store.set_int(coins.key, *row.stored);
        EXPECT_EQ(add_coins(store, row.amount), row.balance);
        EXPECT_EQ(read(store, coins), row.balance);
    }
}

}  // namespace
}  // namespace skyramp::progress
