#pragma once
// Registers the advertising components under their scene-data names.

namespace skyramp {

class ComponentRegistry;

/// Adds AdsWrapper, AdMobManager, the rewarded flows and CPAdManager; a second call does nothing.
void register_ads_components(ComponentRegistry& registry);

}  // namespace skyramp
