// Mode and level selection of the menu scene: the Expert lock, the move to the levels panel, the level
// locks and the open-next-level operation.
#include <gtest/gtest.h>

#include "ads/ads_wrapper.h"
#include "level/game_manager.h"
#include "menu/level_checker.h"
#include "tests/menu/menu_fixture.h"

namespace skyramp::testing {
namespace {

class LevelSelectionTest : public MenuTest {
protected:
    /// Car selection, next: the mode panel.
    void open_modes() {
        open_menu_again();
        open_car_selection();
        ASSERT_TRUE(h.click(std::string(car_select) + "/NextButton"));
        h.frames(3);
        ASSERT_TRUE(h.shown(mode_panel));
    }
    LevelChecker& checker() { return component<LevelChecker>(levels_panel); }
    void expect_open_levels(int open) {
        for (int n = 1; n <= 10; ++n) {
            EXPECT_EQ(h.clickable(level_button(n)), n <= open) << "level " << n;
            EXPECT_EQ(h.shown(level_button(n) + "/Lock"), n > open) << "level " << n;
        }
    }
};

// [Expert] Opens once Easy level 5 is open; a locked press shows the pop-up and still records the mode.
struct ExpertCase {
    int easy_unlocked;
    bool open;
};

class ExpertUnlockTest : public LevelSelectionTest, public ::testing::WithParamInterface<ExpertCase> {};

TEST_P(ExpertUnlockTest, ExpertOpensAtEasyLevelFive) {
    store().set_int("LevelsUnlockedEasy", GetParam().easy_unlocked);
    open_modes();
    EXPECT_EQ(h.shown(std::string(expert_card) + "/Lock"), !GetParam().open);
    ASSERT_TRUE(h.click(expert_card));
    EXPECT_TRUE(GameManager::isExpertMode);
    EXPECT_EQ(h.shown(expert_popup), !GetParam().open);
    ASSERT_TRUE(h.advance_game(0.55));
    EXPECT_EQ(h.shown(levels_panel), GetParam().open);
    if (GetParam().open) expect_open_levels(1);  // Expert counts from its own level 1
}

INSTANTIATE_TEST_SUITE_P(Threshold, ExpertUnlockTest,
                         ::testing::Values(ExpertCase{4, false}, ExpertCase{5, true}));

// [Easy] The levels panel at 0.5 s under the overlay, which closes at 3.3 s on a top banner.
TEST_F(LevelSelectionTest, EasyMovesToTheLevelsBehindTheOverlayAndAnInterstitial) {
    open_modes();
    ASSERT_TRUE(h.click(easy_card));
    EXPECT_FALSE(GameManager::isExpertMode);
    EXPECT_TRUE(h.shown("MenuCanvas/ModeLoading"));
    ASSERT_TRUE(h.advance_game(0.25));
    EXPECT_FALSE(h.log().contains("Which AD : Corvane")) << "not before 0.3 s";
    ASSERT_TRUE(h.advance_game(0.2));
    EXPECT_TRUE(h.log().contains("Which AD : Corvane"));
    EXPECT_FALSE(h.shown(levels_panel));
    ASSERT_TRUE(h.advance_game(0.1));
    EXPECT_TRUE(h.shown(levels_panel));
    EXPECT_EQ(AdsWrapper::whichAd, AdPriority::Admob) << "reset by the request";
    ASSERT_TRUE(h.advance_game(2.7));
    EXPECT_TRUE(h.shown("MenuCanvas/ModeLoading"));
    ASSERT_TRUE(h.advance_game(0.1));
    EXPECT_FALSE(h.shown("MenuCanvas/ModeLoading"));
}

// [Level locks] The count of the mode shown, read afresh and checked at each show.
struct LocksCase {
    int stored;
    int open;
    bool error_line;
};

class LevelLocksTest : public LevelSelectionTest, public ::testing::WithParamInterface<LocksCase> {};

TEST_P(LevelLocksTest, OpenLevelsFollowTheStoredCountWithinOneToTen) {
    store().set_int("LevelsUnlockedEasy", GetParam().stored);
    open_modes();
    ASSERT_TRUE(h.click(easy_card));
    ASSERT_TRUE(h.advance_game(0.55));
    expect_open_levels(GetParam().open);
    const std::string line = "LevelsUnlockedEasy: stored " + std::to_string(GetParam().stored) +
                             " is outside 1 to 10; using " + std::to_string(GetParam().open);
    EXPECT_EQ(h.log().contains(line), GetParam().error_line);
}

INSTANTIATE_TEST_SUITE_P(Counts, LevelLocksTest,
                         ::testing::Values(LocksCase{1, 1, false}, LocksCase{4, 4, false},
                                           LocksCase{10, 10, false}, LocksCase{0, 1, true},
                                           LocksCase{15, 10, true}));

TEST_F(LevelSelectionTest, TheLevelsShownFollowTheModePlayedNotTheLastBinding) {
    store().set_int("LevelsUnlockedEasy", 6);
    store().set_int("LevelsUnlockedExpert", 2);
    open_modes();
    checker().SetDifficulty(false);
    GameManager::isExpertMode = true;
    at(levels_panel).set_active(true);
    EXPECT_TRUE(checker().Expert);
    expect_open_levels(2);
    EXPECT_TRUE(h.log().contains("ExpertMode: True True"));
}

// [Open next level] Raises the count of the current mode and opens its buttons, the first included.
struct RewardCase {
    int before;
    int after;
};

class RewardCompleteTest : public LevelSelectionTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardCompleteTest, OpensTheNextLevelUpToTheLast) {
    store().set_int("LevelsUnlockedExpert", GetParam().before);
    GameManager::isExpertMode = true;
    open_modes();
    at(levels_panel).set_active(true);
    checker().RewardComplete();
    EXPECT_EQ(store().get_int("LevelsUnlockedExpert"), GetParam().after);
    EXPECT_EQ(checker().LevelsUnlockedExpert, GetParam().after);
    for (int n = 1; n <= GetParam().after; ++n) EXPECT_TRUE(h.clickable(level_button(n))) << n;
    EXPECT_EQ(store().get_int("LevelsUnlockedEasy", -1), -1) << "the other mode is untouched";
}

INSTANTIATE_TEST_SUITE_P(Counts, RewardCompleteTest, ::testing::Values(RewardCase{3, 4}, RewardCase{10, 10}));

}  // namespace
}  // namespace skyramp::testing
