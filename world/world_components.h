#pragma once
// Registers the level world's triggers and scripted objects under their scene-data names.

namespace skyramp {

class ComponentRegistry;

/// Adds CarTrigger, MenuTrigger, CollisionPrompt, PoliceTrigger, TimedEvent, AutoObject, WaitToWin,
/// CarSpawner, FireWorks and EndingShashka; a second call does nothing.
void register_world_components(ComponentRegistry& registry);

}  // namespace skyramp
