// Web addresses the menus hand to the platform, and local date-time texts.
#include <gtest/gtest.h>

#include "progress/player_progress.h"
#include "menu/links.h"
#include "tests/menu/menu_fixture.h"

namespace skyramp::testing {
namespace {

// A text and whether it must count as a web address, so a new rule is tested by adding a row to
// the list below.
struct AddressCase {
    const char* url;
    bool web;
};

class WebAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(WebAddressTest, OnlyHttpAndHttpsWithAHostAreWebAddresses) {
    EXPECT_EQ(links::is_web_address(GetParam().url), GetParam().web);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, WebAddressTest,
    ::testing::Values(AddressCase{"https://example.com/a?b=c", true}, AddressCase{"http://example.com", true},
                      AddressCase{"HTTPS://EXAMPLE.COM", true}, AddressCase{"https://", false},
                      AddressCase{"https:///path", false}, AddressCase{"file:///etc/passwd", false},
                      AddressCase{"javascript:alert(1)", false}, AddressCase{"market://details?id=a", false},
                      AddressCase{"https://example.com/a b", false},
                      AddressCase{"https://example.com/\n", false}, AddressCase{"", false}));

TEST(StorePageTest, ThePackageIdIsEncodedIntoTheQuery) {
    EXPECT_EQ(links::store_page("com.skyramp.game_2~x"),
              std::string(links::store_address()) + "?id=com.skyramp.game_2~x");
    // Encoding works on UTF-8 bytes: "é" is the two bytes C3 A9 and becomes "%C3%A9". The "&", "="
    // and "/" must be escaped too, or they could be read as part of the address's own structure.
    EXPECT_EQ(links::store_page("a b&c=d/é"),
              std::string(links::store_address()) + "?id=a%20b%26c%3Dd%2F%C3%A9");
}

// [Local time] Written and read back alike; each text names the instant of its own date's offset.
TEST(LocalTimeTest, TextsReadBackToTheInstantTheyWereWrittenAt) {
    const ScopedTimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    const WallTime winter = local("2026-01-15 08:30:05");
    const WallTime summer = local("2026-07-15 08:30:05");
    EXPECT_EQ(local_time::format(winter, progress::date_time_format), "2026-01-15 08:30:05");
    // The dates are 181 days apart, but winter is UTC+1 and summer UTC+2: 07:30:05 UTC against
    // 06:30:05 UTC.
    EXPECT_EQ(summer - winter, std::chrono::hours(181 * 24 - 1)) << "an hour less across the spring switch";
}

TEST(LocalTimeTest, TextsThatAreNotLocalTimesOfTheFormatAreRefused) {
    const ScopedTimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    // On 2026-03-29 clocks in this zone jump from 02:00 to 03:00, so 02:30 is well formed yet
    // names no instant.
    for (const char* text : {"2019-06-12", "2019-06-12 18:32:00 trailing", "12/06/2019 18:32:00",
                             "2026-02-30 10:00:00", "2026-03-29 02:30:00", ""})
        EXPECT_FALSE(local_time::parse(text, progress::date_time_format)) << text;
    EXPECT_TRUE(local_time::parse(progress::m_time.fallback, progress::date_time_format));
}

}  // namespace
}  // namespace skyramp::testing
