#pragma once
// A level scene with the shared HUD prefab, the ad objects, a level controller and a spawnable car
// (tests/data/scenes/level_flow.json), loaded under a level number and driven frame by frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "ads/ads_components.h"
#include "level/car_position.h"
#include "level/count_down_timer.h"
#include "level/game_manager.h"
#include "level/level_components.h"
#include "level/ui_controller.h"
#include "platform/store/analytics.h"
#include "tests/support/engine_fixture.h"

namespace skyramp::testing {

inline constexpr double frame = 1.0 / 60.0;

inline std::string read_test_scene(const std::string& name) {
    std::ifstream in(std::string(SKYRAMP_SOURCE_DIR) + "/tests/data/scenes/" + name + ".json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LevelTest : public EngineTest {
protected:
    LevelTest() {
        auto& registry = ComponentRegistry::global();
        register_ads_components(registry);
        register_level_components(registry);
        h.engine().scenes().set_build_list({"Menu", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
        h.memory_scenes().put("Menu", R"({"objects": []})");
        for (int level = 1; level <= 10; ++level) h.memory_scenes().put(std::to_string(level), level_scene);
        h.engine().store().set_int("TutorialDone", 1);
    }

    /// Loads the test level as the scene named `number` and runs until its ads have loaded.
    void open_level(int number) {
        ASSERT_TRUE(h.load(std::to_string(number)));
        h.advance_real(1.0);
        ASSERT_TRUE(GameManager::GM && UIController::UC);
    }
    /// Presses START and runs through the 3-2-1 countdown until the start event has fired.
    void start_driving() {
        ASSERT_TRUE(h.click(hud("Level_Start/Panel_Anim/Btn_Start")));
        for (int i = 0; i < 600 && !gm().startTimer; ++i) h.frame();
        ASSERT_TRUE(gm().startTimer) << "the driving never started";
    }
    /// Fails the level and runs until the failure panel is up.
    void fail_level() {
        gm().callLevelFail(std::string("Crashed"));
        h.advance_game(2.0 + 2 * frame);
        ASSERT_TRUE(h.shown(hud("Level_Fail")));
    }

    GameManager& gm() { return *GameManager::GM; }
    UIController& ui() { return *UIController::UC; }
    countDownTimer& countdown() { return *ui().countTimer; }
    [[nodiscard]] static std::string hud(std::string_view path) { return "LevelHUD/" + std::string(path); }
    [[nodiscard]] int coins() { return h.engine().store().get_int("Coins", 0); }
    [[nodiscard]] size_t logged(const std::string& text) { return h.log().count(text); }
    /// Index of the first log line reading `text`; the number of lines when there is none.
    [[nodiscard]] size_t line_of(std::string_view text) {
        const auto& lines = h.log().lines;
        return static_cast<size_t>(
            std::find_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text == text; }) -
            lines.begin());
    }
    /// Real time of the first log line reading `text`.
    [[nodiscard]] std::optional<double> logged_at(std::string_view text) {
        for (const LogLine& line : h.log().lines)
            if (line.text == text) return line.real_time;
        return std::nullopt;
    }
    [[nodiscard]] double now() { return h.engine().time().real_time(); }
    /// A phone held sideways, in dp, for reading what the ad network shows.
    [[nodiscard]] static ad_sdk::SizeDp phone() { return {800, 360}; }

    const std::string level_scene = read_test_scene("level_flow");
    std::shared_ptr<analytics::CaptureSink> events = std::make_shared<analytics::CaptureSink>();

private:
    std::shared_ptr<void> events_handle_ = analytics::attach(events);
};

}  // namespace skyramp::testing
