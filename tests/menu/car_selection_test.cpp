// The car screen of the menu scene: browsing, buying with coins, unlocking with rewarded videos.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>

#include "progress/player_progress.h"
#include "menu/car_selection.h"
#include "menu/menu_controllers.h"
#include "platform/ui/ui_elements.h"
#include "tests/menu/menu_fixture.h"

namespace skyramp::testing {
namespace {

constexpr const char* cars = "MenuCanvas/CarSelect";
const std::string right = std::string(cars) + "/Btn_Right";
const std::string left = std::string(cars) + "/Btn_Left";
const std::string buy = std::string(cars) + "/BuyButton";
const std::string next = std::string(cars) + "/NextButton";
const std::string watch = std::string(cars) + "/WatchVideo";
const std::string video_count = std::string(cars) + "/WatchVideo/Count";
const std::string warning = std::string(cars) + "/CoinsWarning";
const std::vector<std::string> coin_labels{"MenuCanvas/MainMenu/Coins/Amount",
                                           "MenuCanvas/CarSelect/Coins/Amount",
                                           "MenuCanvas/LevelSelect/Coins/Amount"};

/// The list index of the 3D car on show, -1 when none.
int car_on_show(Harness& h) {
    for (int k = 0; k < progress::car_count; ++k)
        if (h.shown("CarModels/Holder/Car" + std::to_string(k))) return k;
    return -1;
}

class CarSelectionTest : public MenuTest {
protected:
    void SetUp() override {
        open_menu_again();
        open_car_selection();
    }
    carSelection& screen() { return component<carSelection>(cars); }
    void expect_coin_labels(const std::string& balance) {
        for (const auto& label : coin_labels) EXPECT_EQ(h.text(label), balance) << label;
    }
};

/// The fill shown by car `k`'s bar under `holder`: the first image of the bar that fills.
float bar_fill_of(const Ref<GameObject>& holder, int k) {
    const GameObject* bar = holder ? holder->children().at(static_cast<size_t>(k)).get() : nullptr;
    if (!bar) return -1;
    for (const Image* image : bar->get_components_in_children<Image>())
        if (image->fillMethod != static_cast<int>(FillMethod::none)) return image->fillAmount;
    return -1;
}

// [Stats] Browsed one by one, each car's three bars stand higher than the cheaper car's before it.
TEST_F(CarSelectionTest, EveryBarRisesWithThePrice) {
    std::array<float, 3> cheaper{-1, -1, -1};
    for (int k = 0; k < progress::car_count; ++k) {
        if (k > 0) {
            ASSERT_TRUE(h.click(right));
        }
        h.advance_real(1.0);  // the bars fill over 0.4 s
        ASSERT_EQ(car_on_show(h), k);
        const std::array<const Ref<GameObject>*, 3> holders{&screen().AccelHolder, &screen().SpeedHolder,
                                                            &screen().HandleHolder};
        for (size_t b = 0; b < holders.size(); ++b) {
            const float fill = bar_fill_of(*holders[b], k);
            EXPECT_GT(fill, cheaper[b]) << "car " << k << " bar " << b << " after a cheaper car";
            EXPECT_LE(fill, 1.0f);
            cheaper[b] = fill;
        }
    }
}

// [Browsing] Wraps both ways; the video count shown follows the car browsed to.
TEST_F(CarSelectionTest, BrowsingWrapsAndShowsEachCarsVideoCount) {
    struct Step {
        const std::string& button;
        int shown;
        int on_view;
        const char* videos;
    };
    const Step steps[] = {
        {left, 7, 8, "0/10"},   // car 1 wraps to car 8
        {right, 0, 1, "0/10"},  // car 8 wraps to car 1, which has no count: the last one stays
        {right, 1, 2, "0/3"},  {right, 2, 3, "0/5"}, {left, 1, 2, "0/3"},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(h.click(step.button));
        EXPECT_EQ(car_on_show(h), step.shown);
        EXPECT_EQ(screen().car_on_view(), step.on_view);
        EXPECT_EQ(h.text(video_count), step.videos);
    }
}

TEST_F(CarSelectionTest, LockedCarShowsPriceAndBothWaysToUnlockIt) {
    ASSERT_TRUE(h.click(right));
    EXPECT_EQ(h.text(std::string(cars) + "/PriceBadge/Price"), "1500");
    EXPECT_TRUE(h.shown(buy));
    EXPECT_TRUE(h.shown(watch));
    EXPECT_TRUE(h.shown(std::string(cars) + "/CarLock"));
    EXPECT_FALSE(h.shown(next));
}

// [Coins] Exactly the price is enough for the buy button; the buy pays every coin label.
TEST_F(CarSelectionTest, BuyingWithExactlyTheCoinsLeavesNoneAndOwnsTheCar) {
    store().set_int("Coins", 1500);
    ASSERT_TRUE(h.click(right));
    ASSERT_TRUE(h.click(buy));
    EXPECT_EQ(store().get_int("Coins"), 0);
    EXPECT_EQ(store().get_text("totalCar"), "01");
    EXPECT_EQ(store().get_int("CarOpen"), 1);
    EXPECT_TRUE(screen().owned(1));
    EXPECT_TRUE(h.shown(next));
    EXPECT_FALSE(h.shown(buy));
    expect_coin_labels("0");
}

TEST_F(CarSelectionTest, TooFewCoinsShowTheWarningAndSpendNothing) {
    store().set_int("Coins", 1499);
    ASSERT_TRUE(h.click(right));
    ASSERT_TRUE(h.click(buy));
    EXPECT_TRUE(h.shown(warning));
    EXPECT_EQ(store().get_int("Coins"), 1499);
    EXPECT_FALSE(screen().owned(1));
    ASSERT_TRUE(h.click(warning + "/Window/Btn_Ok"));
    EXPECT_FALSE(h.shown(warning));
}

TEST_F(CarSelectionTest, SelectingByIndexRefusesExactlyThePrice) {
    store().set_int("Coins", 1500);
    screen().carToSelect(1);
    EXPECT_TRUE(h.shown(warning));
    EXPECT_EQ(store().get_int("Coins"), 1500);
    EXPECT_FALSE(screen().owned(1));
}

TEST_F(CarSelectionTest, SelectingByIndexBuysLikeTheBuyButtonAndOpensLevelSelection) {
    store().set_int("Coins", 1501);
    screen().carToSelect(1);
    EXPECT_EQ(store().get_int("Coins"), 1);
    EXPECT_TRUE(screen().owned(1)) << "tagged, so the screen shows it owned";
    EXPECT_EQ(store().get_int("CarOpen"), 1);
    expect_coin_labels("1");
    EXPECT_TRUE(h.shown(level_select));
    EXPECT_FALSE(h.shown(cars));
}

TEST_F(CarSelectionTest, ConfirmingAnOwnedCarListsItAgain) {
    store().set_text("totalCar", "03");
    open_menu_again();
    open_car_selection();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(h.click(right));
    ASSERT_TRUE(h.click(next));
    h.frames(3);
    EXPECT_EQ(store().get_int("CarOpen"), 3);
    screen().carToSelect(3);
    EXPECT_EQ(store().get_text("totalCar"), "033");
    EXPECT_EQ(progress::owned_cars(store()).count(), 2u);
}

TEST_F(CarSelectionTest, ABadOwnedCarsCharacterIsSkippedWithAnErrorLine) {
    store().set_text("totalCar", "0x3");
    open_menu_again();
    open_car_selection();
    EXPECT_TRUE(h.log().contains("totalCar: skipped bad character 'x', car indices are 0 to 7"));
    EXPECT_TRUE(screen().owned(3));
    EXPECT_FALSE(screen().owned(2));
}

// [Videos] Counted across app runs; the car unlocks once at least its count is reached.
class CarVideoTest : public ::testing::Test {
protected:
    CarVideoTest() {
        std::filesystem::remove_all(dir_);
        register_game_components_for_tests();
    }
    ~CarVideoTest() override { std::filesystem::remove_all(dir_); }

    /// One app run on the data folder: the car screen on car 2, `videos` rewarded videos watched.
    void run(int videos, const std::function<void(Harness&)>& check) {
        Harness h(HarnessOptions{.data_dir = dir_});
        use_game_build_list(h);
        MenuControllers::onceOpened = true;
        ASSERT_TRUE(h.load("Menu"));
        h.advance_real(1.5);  // the ad network starts and loads its first video
        ASSERT_TRUE(h.click("MenuCanvas/MainMenu/Btn_Play"));
        h.frames(2);
        ASSERT_TRUE(h.click(right));
        for (int i = 0; i < videos; ++i) {
            ASSERT_TRUE(h.click(watch));
            h.advance_real(8);  // 5 s to the reward, then the ad closes and the next one loads
        }
        check(h);
    }

    // One folder per test: ctest runs the cases of this suite side by side.
    std::string dir_ =
        std::string(std::getenv("SKYRAMP_TEST_TMP") ? std::getenv("SKYRAMP_TEST_TMP") : "/tmp") +
        "/car_videos_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
};

TEST_F(CarVideoTest, TwoVideosInOneRunAndOneInTheNextUnlockCarTwo) {
    run(2, [](Harness& h) {
        EXPECT_EQ(h.engine().store().get_int("Car2RewardedAdsWatched"), 2);
        EXPECT_EQ(h.text(video_count), "2/3");
        EXPECT_FALSE(h.engine().find_component<carSelection>()->owned(1));
    });
    run(1, [](Harness& h) {
        SaveStore& store = h.engine().store();
        EXPECT_EQ(store.get_int("Car2RewardedAdsWatched"), 3) << "never reset";
        EXPECT_EQ(store.get_int("CarOpen"), 1);
        EXPECT_NE(store.get_text("totalCar").find('1'), std::string::npos);
        EXPECT_TRUE(h.engine().find_component<carSelection>()->owned(1));
        EXPECT_TRUE(h.shown(next));
    });
}

TEST_F(CarVideoTest, ACountAlreadyPastTheRequirementUnlocksOnTheNextVideo) {
    {
        Harness h(HarnessOptions{.data_dir = dir_});
        h.engine().store().set_int("Car2RewardedAdsWatched", 7);
    }
    run(1, [](Harness& h) {
        EXPECT_EQ(h.engine().store().get_int("Car2RewardedAdsWatched"), 8);
        EXPECT_TRUE(h.engine().find_component<carSelection>()->owned(1));
    });
}

}  // namespace
}  // namespace skyramp::testing
