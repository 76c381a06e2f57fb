/*
 * Makes the menu's component types known to a registry, so that scene data can name them.
 */
#include "menu/menu_components.h"

#include "menu/activate_on_show.h"
#include "menu/analytics_custom_callings.h"
#include "menu/car_selection.h"
#include "menu/consent_script.h"
#include "menu/daily_rewared.h"
#include "menu/exit_panel.h"
#include "menu/first_open_check.h"
#include "menu/level_checker.h"
#include "menu/loading.h"
#include "menu/menu_controllers.h"
#include "menu/sc_manager.h"
#include "menu/select_difficulty.h"
#include "platform/core/reflection.h"

namespace skyramp {

void register_menu_components(ComponentRegistry& registry) {
    // MenuControllers stands for the whole set: it is added first, and finding it ends a repeated
    // call before any type is added twice. New menu components belong below this check.
    if (registry.has<MenuControllers>()) return;
    registry.add<MenuControllers>();
    registry.add<Select_Difficulty>();
    registry.add<ActivateOnShow>();
    registry.add<LevelChecker>();
    registry.add<carSelection>();
    registry.add<FirstOpenCheck>();
    registry.add<DailyRewared>();
    registry.add<Loading>();
    registry.add<ExitPanel>();
    registry.add<SC_Manager>();
    registry.add<ConsentScript>();
    registry.add<AnalyticsCustomCallings>();
}

}  // namespace skyramp
