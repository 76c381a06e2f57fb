#pragma once
// A shipped level on the headless harness, with the game's build list, started as a player starts it: past
// the instructions or the opening cutscene, the start button, then past the 3-2-1 to the driving.

#include <gtest/gtest.h>

#include <string>

#include "app/build_list.h"
#include "app/game_components.h"
#include "app/scripted_level.h"
#include "level/car_position.h"
#include "level/game_manager.h"
#include "level/ui_controller.h"
#include "platform/core/game_object.h"
#include "platform/physics/car_controller.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/engine_fixture.h"
#include "tools/driver/waypoint_driver.h"

namespace skyramp::testing {

class ShippedLevelTest : public EngineTest {
protected:
    static constexpr const char* respawn_button = "LevelHUD/InGame/ReSpawn";
    static constexpr const char* story_start_button = "StartStory/Level_Start/Panel_Anim/Btn_Start";
    static constexpr const char* cutscene_skip = "Skip/Btn_Skip";
    static constexpr const char* countdown_label = "LevelHUD/InGame/Countdown/Label";

    ShippedLevelTest() {
        register_game_components(ComponentRegistry::global());
        if (auto list = read_build_list(std::string(SKYRAMP_SOURCE_DIR) + "/scenes"))
            h.engine().scenes().set_build_list(list->scenes);
    }

    /// Loads level `n` of a mode with the tutorial done and runs it `after_start` seconds past the start
    /// button: by default, past the 3-2-1 to the moment the player has the car.
    void start_level(int n, bool expert = false, double after_start = 5) {
        h.engine().store().set_int("TutorialDone", 1);
        h.engine().store().set_int(expert ? "LevelsUnlockedExpert" : "LevelsUnlockedEasy", n);
        GameManager::isExpertMode = expert;
        ASSERT_TRUE(h.load(std::to_string(n)));
        h.advance_game(1);
        ASSERT_TRUE(press_start()) << "no way to the start";
        h.advance_game(after_start);
        ASSERT_NE(car(), nullptr) << "no car spawned";
        ASSERT_FALSE(GameManager::GameOver);
    }

    /// Gets to the start as a player does: the start button; or the instructions, tapped through page by
    /// page, then the start button they lead to; or the opening cutscene's skip button. False when none
    /// comes within a minute.
    bool press_start() { return press_start_by_frames(h); }

    /// The level's scripted driver, switched on.
    WaypointDriver& drive(bool expert = false) {
        auto* driver = h.find(std::string(expert ? "ExpertMode" : "EasyMode") + "/Test Driver")
                           ->get_component<WaypointDriver>();
        EXPECT_NE(driver, nullptr);
        driver->set_enabled(true);
        return *driver;
    }

    [[nodiscard]] GameObject* car() const {
        return GameManager::GM ? GameManager::GM->PlayerCar.get() : nullptr;
    }
    [[nodiscard]] Rigidbody& body() const { return *car()->get_component<Rigidbody>(); }
    [[nodiscard]] Car_Position* memory() const { return car()->get_component<Car_Position>(); }
    [[nodiscard]] UIController& screens() const { return *GameManager::UC.get(); }
    [[nodiscard]] Vec3 car_position() const { return car()->transform().position(); }
    /// The text the failure panel shows.
    [[nodiscard]] std::string failure_text() { return h.text("LevelHUD/Level_Fail/Panel/Txt_Level_Failed"); }

    /// Runs the level in steps of `step` game seconds until it ends or `seconds` have passed.
    void run_to_the_end(double seconds, double step = 0.1) {
        for (int i = 0; i < seconds / step && !GameManager::levelFinished && !GameManager::Level_Failed; ++i)
            h.advance_game(step);
    }

    /// Screen pixels of the middle of a UI element (the canvas matches the 1600 x 900 screen).
    [[nodiscard]] Vec2 screen_middle(std::string_view path) {
        const Vec2 p = h.find(path)->get_component<RectTransform>()->rect().center();
        return {p.x, static_cast<float>(h.engine().device().screen_height) - p.y};
    }
};

}  // namespace skyramp::testing
