/*
 * Fills a caller-supplied ComponentRegistry with the component types of the level world, from
 * triggers and spawners to cameras and sound. It is one flat run of add calls behind a single
 * guard, so a repeated call on the same registry leaves it unchanged. The function keeps no state
 * of its own: whether the work is done is read from the registry itself.
 */
#include "world/world_components.h"

#include "platform/core/reflection.h"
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
    // CarTrigger stands in for the whole list: once it is present, nothing below runs. Registering
    // it elsewhere beforehand would therefore leave the other types out.
    if (registry.has<CarTrigger>()) return;
    // Must stay in the list, since the guard tests for this type; without it a second call would
    // add everything again.
    registry.add<CarTrigger>();
    registry.add<MenuTrigger>();
    registry.add<CollisionPrompt>();
    registry.add<PoliceTrigger>();
    registry.add<TimedEvent>();
    registry.add<AutoObject>();
    registry.add<WaitToWin>();
    registry.add<CarSpawner>();
    registry.add<FireWorks>();
    registry.add<EndingShashka>();
    // Hazards, destructibles and small animators.
    registry.add<TruckExplode>();
    registry.add<Lasers>();
    registry.add<bladeCutter>();
    registry.add<FireCollision>();
    // Its collision handler looks up FireCollision, registered just above, on the object hit.
    registry.add<WaterCollision>();
    registry.add<ItemOnDead>();
    registry.add<Rotate_Obj>();
    registry.add<tazo_rotate>();
    registry.add<ParticlesControllers>();
    registry.add<PlayAnimation>();
    registry.add<Player>();
    registry.add<playSound>();
    registry.add<AnimDelay>();
    registry.add<Shoot_>();
    registry.add<Radar>();
    registry.add<miniCameraScript>();
    registry.add<GUIManager>();
    registry.add<CameraShaker>();
    registry.add<ShakeCamera>();
    registry.add<BillBoard>();
    registry.add<LookAtCamera>();
}

}  // namespace skyramp
