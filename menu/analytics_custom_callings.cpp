#include "menu/analytics_custom_callings.h"

#include "platform/core/reflection.h"
#include "platform/store/analytics.h"
#include "platform/store/log.h"

namespace skyramp {

void AnalyticsCustomCallings::describe(Describer<AnalyticsCustomCallings>& d) {
    d.operation("LevelStartCall", &AnalyticsCustomCallings::LevelStartCall);
}

void AnalyticsCustomCallings::LevelStartCall() {
    // Kept as spelled: tests and log readers match this text.
    log::info("Analytics LevelProgression Started Level1");
    analytics::event("LevelProgression", "Started", "Level1");
}

}  // namespace skyramp
