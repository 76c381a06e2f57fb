#include "world/world_components.h"

#include "platform/reflection.h"
#include "world/anim_delay.h"
#include "world/auto_object.h"
#include "world/bill_board.h"
#include "world/blade_cutter.h"
#include "world/camera_shaker.h"
#include "world/car_spawner.h"
#include "world/car_trigger.h"
#include "world/collision_prompt.h"
#include "world/ending_shashka.h"
#include "world/fire_collision.h"
#include "world/fire_works.h"
#include "world/gui_manager.h"
#include "world/item_on_dead.h"
#include "world/lasers.h"
#include "world/look_at_camera.h"
#include "world/menu_trigger.h"
#include "world/mini_camera_script.h"
#include "world/particles_controllers.h"
#include "world/play_animation.h"
#include "world/play_sound.h"
#include "world/player.h"
#include "world/police_trigger.h"
#include "world/radar.h"
#include "world/rotate_obj.h"
#include "world/shake_camera.h"
#include "world/shoot.h"
#include "world/tazo_rotate.h"
#include "world/timed_event.h"
#include "world/truck_explode.h"
#include "world/wait_to_win.h"
#include "world/water_collision.h"

namespace skyramp {

void register_world_components(ComponentRegistry& registry) {
    if (registry.find("CarTrigger")) return;
    registry.add<CarTrigger>("CarTrigger");
    registry.add<MenuTrigger>("MenuTrigger");
    registry.add<CollisionPrompt>("CollisionPrompt");
    registry.add<PoliceTrigger>("PoliceTrigger");
    registry.add<TimedEvent>("TimedEvent");
    registry.add<AutoObject>("AutoObject");
    registry.add<WaitToWin>("WaitToWin");
    registry.add<CarSpawner>("CarSpawner");
    registry.add<FireWorks>("FireWorks");
    registry.add<EndingShashka>("EndingShashka");
    // Hazards, destructibles and small animators.
    registry.add<TruckExplode>("TruckExplode");
    registry.add<Lasers>("Lasers");
    registry.add<bladeCutter>("bladeCutter");
    registry.add<FireCollision>("FireCollision");
    registry.add<WaterCollision>("WaterCollision");
    registry.add<ItemOnDead>("ItemOnDead");
    registry.add<Rotate_Obj>("Rotate_Obj");
    registry.add<tazo_rotate>("tazo_rotate");
    registry.add<ParticlesControllers>("ParticlesControllers");
    registry.add<PlayAnimation>("PlayAnimation");
    registry.add<Player>("Player");
    registry.add<playSound>("playSound");
    registry.add<AnimDelay>("AnimDelay");
    registry.add<Shoot_>("Shoot_");
    registry.add<Radar>("Radar");
    registry.add<miniCameraScript>("miniCameraScript");
    registry.add<GUIManager>("GUIManager");
    registry.add<CameraShaker>("CameraShaker");
    registry.add<ShakeCamera>("ShakeCamera");
    registry.add<BillBoard>("BillBoard");
    registry.add<LookAtCamera>("LookAtCamera");
}

}  // namespace skyramp
