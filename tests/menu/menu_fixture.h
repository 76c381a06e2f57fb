#pragma once
// The menu scene on the headless harness: every game component registered, the build list of the game, a
// frozen wall clock in UTC, and the analytics events captured.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/analytics.h"
#include "platform/device/local_time.h"
#include "tests/support/engine_fixture.h"

namespace skyramp::testing {

/// Registers the ad, level, world, menu and story components (once per process).
void register_game_components_for_tests();

/// Sets the process's time zone (a POSIX TZ value) for one test and puts the previous one back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

/// The instant of a local "YYYY-mm-dd HH:MM:SS" text in the current time zone.
[[nodiscard]] WallTime local(std::string_view text);

/// The game's build list on a harness: "Menu" at index 0, the levels after it.
void use_game_build_list(Harness& h);

class MenuTest : public EngineTest {
protected:
    static constexpr const char* continue_button = "SplashCanvas/AccountLogo/Continue";
    static constexpr const char* consent_yes = "ConsentCanvas/Consent/Dialog/Window/Btn_Yes";
    static constexpr const char* consent_dialog = "ConsentCanvas/Consent/Dialog";
    static constexpr const char* main_menu = "MenuCanvas/MainMenu";
    static constexpr const char* car_select = "MenuCanvas/CarSelect";
    static constexpr const char* level_select = "MenuCanvas/LevelSelect";
    static constexpr const char* mode_panel = "MenuCanvas/LevelSelect/ModePanel";
    static constexpr const char* levels_panel = "MenuCanvas/LevelSelect/LevelsPanel";
    static constexpr const char* expert_card = "MenuCanvas/LevelSelect/ModePanel/Cards/ExpertCard/Expert";
    static constexpr const char* easy_card = "MenuCanvas/LevelSelect/ModePanel/Cards/EasyCard/Easy";
    static constexpr const char* expert_popup = "MenuCanvas/LevelSelect/ExpertPopup";
    static constexpr const char* daily_panel = "MenuCanvas/DailyReward";
    static constexpr const char* splash = "SplashCanvas/Splash";
    static constexpr const char* exit_panel = "ExitCanvas/ExitPanel";

    MenuTest();

    /// Loads the menu scene as at app start.
    void open_menu();
    /// Loads the menu scene as a later load of the same run does: no splash.
    void open_menu_again();
    /// From the load of a first run to the account logo's button, pressed.
    void run_splash();
    /// From a fresh load to the main menu, answering the consent dialog with yes when it is offered.
    void start_app();
    /// Main menu, play: the car screen.
    void open_car_selection();

    /// The level button of level `n` (1 to 10).
    [[nodiscard]] static std::string level_button(int n);
    /// The day tile of day `n` (1 to 7).
    [[nodiscard]] static std::string day_tile(int n);

    [[nodiscard]] GameObject& at(std::string_view path);
    template <class T>
    [[nodiscard]] T& component(std::string_view path) {
        T* c = at(path).get_component<T>();
        if (!c) throw std::runtime_error("no such component at " + std::string(path));
        return *c;
    }
    [[nodiscard]] SaveStore& store() { return h.engine().store(); }
    [[nodiscard]] double time_scale() { return h.engine().time().time_scale(); }
    /// Events of the analytics service named `name`, as "parameter=value", or "" for the engine's own.
    [[nodiscard]] std::vector<std::string> analytics_events(std::string_view name) const;

    ScopedTimeZone zone_{"UTC0"};
    std::shared_ptr<analytics::CaptureSink> events_ = std::make_shared<analytics::CaptureSink>();
    std::shared_ptr<void> events_handle_ = analytics::attach(events_);
};

}  // namespace skyramp::testing
