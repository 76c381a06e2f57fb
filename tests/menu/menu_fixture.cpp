/*
 * Drives the menu scene for the tests: sets up components, build list, clock and time zone, then
 * walks the menu by game time, real time and clicks. The helpers build on each other: start_app
 * goes through run_splash and open_menu, while open_menu_again skips the splash through a static
 * flag. Their ASSERT checks end the helper in which they fail, not the test that called it.
 * Lookups by path throw when nothing is found.
 */
#include "tests/menu/menu_fixture.h"

#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "ads/ads_components.h"
#include "level/level_components.h"
#include "menu/menu_components.h"
#include "menu/menu_controllers.h"
#include "progress/player_progress.h"
#include "story/story_components.h"
#include "tools/driver/waypoint_driver.h"
#include "world/world_components.h"

namespace skyramp::testing {

void register_game_components_for_tests() {
    auto& registry = ComponentRegistry::global();
    register_ads_components(registry);
    register_level_components(registry);
    register_menu_components(registry);
    register_story_components(registry);
    register_world_components(registry);
    // The shipped levels carry the scripted driver, switched off.
    registry.add<WaypointDriver>();
}

ScopedTimeZone::ScopedTimeZone(const char* zone) {
    // The text is copied before setenv, which may invalidate the pointer getenv returned. An empty
    // previous_ means TZ was not set at all, so the destructor removes it again.
    if (const char* tz = std::getenv("TZ")) previous_ = tz;
    setenv("TZ", zone, 1);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (previous_)
        setenv("TZ", previous_->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

WallTime local(std::string_view text) {
    const auto instant = local_time::parse(text, progress::date_time_format);
    if (!instant) throw std::invalid_argument("not a local time: " + std::string(text));
    return *instant;
}

void use_game_build_list(Harness& h) {
    h.engine().scenes().set_build_list({"Menu", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
}

MenuTest::MenuTest() {
    register_game_components_for_tests();
    use_game_build_list(h);
    // The member zone_ is initialised before this body runs, so the text is read as noon UTC
    // whatever zone the machine uses.
    h.engine().device().clock.set(local("2026-06-10 12:00:00"));
}

void MenuTest::open_menu() {
    ASSERT_TRUE(h.load("Menu"));
}

void MenuTest::open_menu_again() {
    // Must be set before the load, since the menu decides while opening whether the splash runs.
    MenuControllers::onceOpened = true;
    open_menu();
    h.frame();
}

void MenuTest::run_splash() {
    open_menu();
    // Logo 6.8 s, fade 2 s, account logo 5 s: then its button takes presses.
    ASSERT_TRUE(h.advance_game(13.9));
    ASSERT_TRUE(h.click(continue_button));
}

void MenuTest::start_app() {
    run_splash();
    // Real time, because the consent dialog sets the time scale to 0 and game time then stands
    // still.
    h.advance_real(1.1);
    if (h.shown(consent_dialog)) {
        ASSERT_TRUE(h.click(consent_yes));
    }
    ASSERT_TRUE(h.advance_game(0.6));
    ASSERT_TRUE(h.shown(main_menu));
}

void MenuTest::open_car_selection() {
    ASSERT_TRUE(h.click(std::string(main_menu) + "/Btn_Play"));
    h.frames(2);
    ASSERT_TRUE(h.shown(car_select));
}

std::string MenuTest::level_button(int n) {
    return std::string(levels_panel) + "/Grid/Slot" + std::to_string(n) + "/Level" + std::to_string(n);
}

std::string MenuTest::day_tile(int n) {
    return std::string(daily_panel) + "/Window/Slot" + std::to_string(n) + "/Day" + std::to_string(n);
}

GameObject& MenuTest::at(std::string_view path) {
    GameObject* g = h.find(path);
    if (!g) throw std::runtime_error("no object at " + std::string(path));
    return *g;
}

std::vector<std::string> MenuTest::analytics_events(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& e : events_->events) {
        // A parameter "Started" with the value "Level7" gives "Started=Level7"; an event without a
        // parameter gives "", so it still counts as one entry.
        if (e.name == name) out.push_back(e.parameter ? *e.parameter + "=" + e.value.value_or("") : "");
    }
    return out;
}

}  // namespace skyramp::testing
