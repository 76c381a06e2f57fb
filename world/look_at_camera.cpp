/*
 * Re-aims the object at the target's current position on every update, so a moving target stays
 * followed; an empty reference leaves the rotation alone.
 */
#include "world/look_at_camera.h"

#include "platform/core/reflection.h"

namespace skyramp {

void LookAtCamera::describe(Describer<LookAtCamera>& d) {
    d.field("CameraObj", &LookAtCamera::CameraObj, Need::required);
}

void LookAtCamera::update() {
    if (CameraObj) transform().look_at(CameraObj->transform().position());
}

}  // namespace skyramp
