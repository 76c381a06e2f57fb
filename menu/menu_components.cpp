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
#include "platform/reflection.h"

namespace skyramp {

void register_menu_components(ComponentRegistry& registry) {
    if (registry.find("MenuControllers")) return;
    registry.add<MenuControllers>("MenuControllers");
    registry.add<Select_Difficulty>("Select_Difficulty");
    registry.add<ActivateOnShow>("ActivateOnShow");
    registry.add<LevelChecker>("LevelChecker");
    registry.add<carSelection>("carSelection");
    registry.add<FirstOpenCheck>("FirstOpenCheck");
    registry.add<DailyRewared>("DailyRewared");
    registry.add<Loading>("Loading");
    registry.add<ExitPanel>("exit");
    registry.add<SC_Manager>("SC_Manager");
    registry.add<ConsentScript>("ConsentScript");
    registry.add<AnalyticsCustomCallings>("AnalyticsCustomCallings");
}

}  // namespace skyramp
