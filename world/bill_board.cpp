/*
 * Copies the main camera's rotation every frame, and keeps the last one while no camera is found.
 */
#include "world/bill_board.h"

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace skyramp {

void BillBoard::update() {
    if (!camera || !camera->shown()) camera = engine().find_with_tag("MainCamera");
    if (camera) transform().set_rotation(camera->transform().rotation());
}

}  // namespace skyramp
