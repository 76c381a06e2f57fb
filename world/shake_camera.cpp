/*
 * Exposes one bindable operation that passes the request on to the shaker beside it, looked up at
 * each call.
 */
#include "world/shake_camera.h"

#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/store/log.h"
#include "world/camera_shaker.h"

namespace skyramp {

void ShakeCamera::describe(Describer<ShakeCamera>& d) {
    d.operation("Shake", &ShakeCamera::Shake);
}

void ShakeCamera::Shake() {
    if (auto* shaker = game_object().get_component<CameraShaker>()) shaker->restart_shake();
    // Logged even when the object has no shaker.
    log::info("Shake here");
}

}  // namespace skyramp
