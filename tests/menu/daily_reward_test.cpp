// The daily reward on a settable wall clock: the seven-day cycle, the countdown, paying a claim.
#include <gtest/gtest.h>

#include <chrono>

#include "menu/daily_rewared.h"
#include "tests/menu/menu_fixture.h"

namespace skyramp::testing {
namespace {

using namespace std::chrono_literals;

/// The panel with seven day tiles; each tile: claimed mark, highlight, first-gift marker, label, marker.
std::string daily_scene(const char* pattern, int day_seconds) {
    std::string days;
    for (int d = 1; d <= 7; ++d) {
        const std::string n = std::to_string(d);
        days += std::string(d > 1 ? "," : "") + R"({"id": )" + std::to_string(10 + d) + R"(, "name": "Day)" +
                n +
                R"(", "components": [{"type": "Button", "fields": {"interactable": false, "onClick": [
                  {"target": 1, "component": "DailyRewared", "operation": "ClaimRewared"}]}}], "children": [
                  {"name": "Claimed", "active": false}, {"name": "Highlight", "active": false},
                  {"name": "FirstGift", "active": false}, {"name": "Label"}, {"name": "Marker", "active": false}]})";
    }
    return R"({"objects": [{"id": 1, "name": "Daily", "components": [{"type": "DailyRewared", "fields": {
        "_dailyPanels": [11, 12, 13, 14, 15, 16, 17], "Coins": [100, 200, 300, 400, 500, 700, 1000],
        "rewardCoinsText": 3, "dailyRewardParent": 1, "remainingTimetxt": 2, "remaingTimeTextInPopup": 4,
        "txt_rewaredquantity": 3, "_rewarededPanel": 5, "_iDayDurationInSeconds": )" +
           std::to_string(day_seconds) + R"(, "_DailyRewardPAttern": ")" + pattern + R"("}}],
      "children": [)" +
           days + R"(,
        {"id": 2, "name": "Left", "components": [{"type": "Text"}]},
        {"id": 3, "name": "Count", "components": [{"type": "Text"}]},
        {"id": 4, "name": "LeftPopup", "components": [{"type": "Text"}]},
        {"id": 5, "name": "Popup"}]}]})";
}

class DailyRewardTest : public MenuTest {
protected:
    static constexpr auto now_text = "2026-06-10 12:00:00";

    void open(const char* pattern = "System_3", int day_seconds = 86400) {
        ASSERT_TRUE(h.load_json("Daily", daily_scene(pattern, day_seconds)));
    }
    /// The last gift made available `ago` before now, on cycle day `day`.
    void last_gift(std::chrono::seconds ago, int day) {
        store().set_text("M_time", local_time::format(clock().now() - ago, "%Y-%m-%d %H:%M:%S"));
        store().set_int("M_Day", day);
    }
    WallClock& clock() { return h.engine().device().clock; }
    DailyRewared& daily() { return component<DailyRewared>("Daily"); }
    /// The day whose tile can be claimed, or 0.
    int claimable_day() {
        int found = 0;
        for (int d = 1; d <= 7; ++d)
            if (h.clickable("Daily/Day" + std::to_string(d))) found = found ? -1 : d;
        return found;
    }
    /// Moves the wall clock and real time on together, second by second.
    void wait_seconds(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            clock().advance(1s);
            h.advance_real(1);
        }
    }
};

// [Cycle] Fresh install: gift 1; a claim pays at once and cannot be repeated.
TEST_F(DailyRewardTest, FirstShowingOffersGiftOneAndAClaimPaysItOnce) {
    open();
    EXPECT_EQ(claimable_day(), 1);
    EXPECT_EQ(store().get_int("M_Day"), 1);
    EXPECT_EQ(store().get_text("M_time"), now_text);

    store().set_int("Coins", 40);
    ASSERT_TRUE(h.click("Daily/Day1"));
    EXPECT_EQ(store().get_int("Coins"), 140) << "paid in the step that records the day";
    EXPECT_EQ(store().get_int("LastCollectedGift"), 1);
    EXPECT_TRUE(h.shown("Daily/Day1/Claimed"));
    EXPECT_EQ(claimable_day(), 0);
    daily().ClaimRewared();
    EXPECT_EQ(store().get_int("Coins"), 140);
}

struct CycleCase {
    int day_before;
    std::chrono::seconds ago;
    int gift;  ///< 0: none
    int day_after;
};

class DailyCycleTest : public DailyRewardTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(DailyCycleTest, TheGiftMovesOnByTheWholeDaysPassed) {
    last_gift(GetParam().ago, GetParam().day_before);
    open();
    EXPECT_EQ(claimable_day(), GetParam().gift);
    EXPECT_EQ(daily().gift_waiting(), GetParam().gift != 0);
    EXPECT_EQ(store().get_int("M_Day"), GetParam().day_after);
}

INSTANTIATE_TEST_SUITE_P(
    System3, DailyCycleTest,
    ::testing::Values(CycleCase{6, 25h, 7, 0},          // day 7 stores 0 ...
                      CycleCase{0, 24h, 1, 1},          // ... so the next day is day 1
                      CycleCase{2, 72h, 5, 5},          // a gap moves on by as many days
                      CycleCase{5, 72h, 7, 1},          // past day 7: day 7, and the cycle restarts
                      CycleCase{3, 23h + 59min, 0, 3},  // not a whole day yet
                      CycleCase{3, -5h, 0, 3}));        // a last gift in the future counts as now

TEST_F(DailyRewardTest, TheDayAfterAJumpPastSevenIsDayTwo) {
    last_gift(72h, 5);
    open();
    ASSERT_EQ(claimable_day(), 7);
    clock().advance(24h);
    at("Daily").set_active(false);
    at("Daily").set_active(true);
    EXPECT_EQ(claimable_day(), 2);
}

// [Countdown] Measured from when the last gift became claimable; at zero the next gift comes.
TEST_F(DailyRewardTest, CountdownReachesTheNextGiftWhileThePanelStaysOpen) {
    last_gift(23h + 59min, 3);
    open();
    ASSERT_EQ(claimable_day(), 0);
    wait_seconds(1);
    EXPECT_EQ(h.text("Daily/Left"), "00:00:59");
    EXPECT_EQ(h.text("Daily/LeftPopup"), "00:00:59");
    wait_seconds(58);
    EXPECT_EQ(claimable_day(), 0);
    wait_seconds(1);
    EXPECT_EQ(claimable_day(), 4);
}

TEST_F(DailyRewardTest, AShortDayNeverOffersTheSameDayAgain) {
    last_gift(5s, 3);
    open("System_3", 10);
    wait_seconds(5);
    EXPECT_EQ(claimable_day(), 4);
}

TEST_F(DailyRewardTest, ALastGiftInTheFutureCountsAsMadeNow) {
    last_gift(-5h, 3);
    open();
    EXPECT_EQ(store().get_text("M_time"), now_text);
    wait_seconds(1);
    EXPECT_EQ(h.text("Daily/Left"), "23:59:59");
}

TEST_F(DailyRewardTest, ACountdownIsShownForTheDaysClaimedSoFar) {
    last_gift(2h, 3);
    store().set_int("LastCollectedGift", 3);
    open();
    for (int d = 1; d <= 7; ++d)
        EXPECT_EQ(h.shown("Daily/Day" + std::to_string(d) + "/Claimed"), d <= 3) << d;
    wait_seconds(1);
    EXPECT_EQ(h.text("Daily/Left"), "21:59:59");
}

// [Paying] The count-up only animates; hiding the panel or other credits lose nothing.
TEST_F(DailyRewardTest, ClosingDuringTheCountUpKeepsTheGiftAndOtherCredits) {
    store().set_int("Coins", 40);
    open();
    ASSERT_TRUE(h.click("Daily/Day1"));
    h.advance_real(0.05);
    EXPECT_EQ(h.text("Daily/Count"), "45") << "twenty steps of a twentieth";
    store().set_int("Coins", store().get_int("Coins") + 60);  // a coin video pays meanwhile
    h.advance_real(0.4);
    at("Daily").set_active(false);
    h.advance_real(2);
    EXPECT_EQ(store().get_int("Coins"), 200);
}

TEST_F(DailyRewardTest, TheCountUpEndsOnTheBalancePaid) {
    store().set_int("Coins", 0);
    open();
    daily().CoinsAddAnimation_AK(250);
    h.advance_real(2);
    EXPECT_EQ(store().get_int("Coins"), 250);
    EXPECT_EQ(h.text("Daily/Count"), "250");
}

TEST_F(DailyRewardTest, AnUnclaimedGiftStaysWhenThePanelIsShownAgainTheSameDay) {
    open();
    ASSERT_EQ(claimable_day(), 1);
    at("Daily").set_active(false);
    clock().advance(3h);
    at("Daily").set_active(true);
    EXPECT_EQ(claimable_day(), 1);
}

// [Time] Instants are compared, so a daylight-saving switch moves no gift by an hour.
struct ZoneCase {
    const char* last;
    const char* now;
    bool gift;
};

class DailyZoneTest : public DailyRewardTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(DailyZoneTest, DaylightSavingSwitchesCountRealHours) {
    const ScopedTimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    store().set_text("M_time", GetParam().last);
    store().set_int("M_Day", 2);
    clock().set(local(GetParam().now));
    open();
    EXPECT_EQ(daily().gift_waiting(), GetParam().gift);
}

INSTANTIATE_TEST_SUITE_P(
    Berlin, DailyZoneTest,
    ::testing::Values(ZoneCase{"2026-03-28 12:00:00", "2026-03-29 12:30:00", false},   // 23.5 h
                      ZoneCase{"2026-10-24 12:00:00", "2026-10-25 11:30:00", true}));  // 24.5 h

// [Stored values] Checked: unreadable times count as missing, days are clamped.
TEST_F(DailyRewardTest, AnUnreadableLastGiftTimeCountsAsNoGiftYet) {
    store().set_text("M_time", "12/06/2019 18:32");
    store().set_int("M_Day", 4);
    open();
    EXPECT_TRUE(h.log().contains(
        "DailyRewared: cannot read M_time \"12/06/2019 18:32\"; counted as no gift made yet"));
    EXPECT_EQ(claimable_day(), 1);
    EXPECT_EQ(store().get_int("M_Day"), 1);
    EXPECT_EQ(store().get_text("M_time"), now_text);
}

TEST_F(DailyRewardTest, StoredDaysOutsideTheCycleAreClamped) {
    last_gift(1h, 9);
    store().set_int("LastCollectedGift", 12);
    open();
    EXPECT_TRUE(h.log().contains("LastCollectedGift: stored 12 is outside 1 to 7; using 7"));
    EXPECT_TRUE(h.shown("Daily/Day7/Claimed"));
    clock().advance(24h);
    daily().DailyGiftAvail();
    EXPECT_TRUE(h.log().contains("M_Day: stored 9 is outside 0 to 7; using 7"));
    EXPECT_EQ(claimable_day(), 7);
}

// [Patterns] Only System_3 offers gifts after the first; the others still move the cycle on.
struct PatternCase {
    const char* pattern;
    int day_before;
    int day_after;
};

class DailyPatternTest : public DailyRewardTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(DailyPatternTest, OtherPatternsAdvanceWithoutAGift) {
    last_gift(72h, GetParam().day_before);
    open(GetParam().pattern);
    EXPECT_EQ(claimable_day(), 0);
    EXPECT_EQ(store().get_int("M_Day"), GetParam().day_after);
    EXPECT_EQ(store().get_text("M_time"), now_text);
}

INSTANTIATE_TEST_SUITE_P(Others, DailyPatternTest,
                         ::testing::Values(PatternCase{"System_2", 5, 1}, PatternCase{"System_2", 2, 5},
                                           PatternCase{"System_1", 7, 1}, PatternCase{"System_1", 3, 4}));

// [Paying] In the shipped menu a gift on a balance near the top fills it up and never wraps it to a debt,
// in the store, the count-up and the menu's coin label alike.
TEST_F(MenuTest, DailyGiftOnABalanceNearTheTopStopsAtTheTop) {
    store().set_int("Coins", 2147483600);
    ASSERT_NO_FATAL_FAILURE(start_app());
    ASSERT_TRUE(h.shown(daily_panel));
    ASSERT_TRUE(h.click(day_tile(1)));
    h.advance_real(2);
    EXPECT_EQ(store().get_int("Coins"), 2147483647);
    EXPECT_EQ(h.text(std::string(daily_panel) + "/RewardPopup/Window/Count"), "2147483647");
    EXPECT_EQ(h.text(std::string(main_menu) + "/Coins/Amount"), "2147483647");

    component<DailyRewared>(daily_panel).CoinsAddAnimation_AK(1000);
    h.advance_real(2);
    EXPECT_EQ(store().get_int("Coins"), 2147483647) << "a doubled claim on a full balance";
}

}  // namespace
}  // namespace skyramp::testing
