#pragma once
// A flat sprite that always lies parallel to the screen: it takes the main camera's world rotation.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/game_object.h"

namespace skyramp {

class BillBoard : public Component {
public:
    static void describe(Describer<BillBoard>&) {}

    void update() override;

private:
    Ref<GameObject> camera;  ///< the shown object tagged "MainCamera", looked up again once it goes
};

}  // namespace skyramp
