#pragma once
// A flashing light: 1.5 s after each show, ten toggles 0.15 s apart, ending hidden. A hide stops the
// flashing with the light as it stands.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

// Kept as spelled: scene data names this type, its fields and its operations so.
class Shoot_ : public Component {
public:
    Ref<GameObject> Lights_Obj;

    static constexpr int toggles = 10;
    static constexpr double toggle_every = 0.15;

    static void describe(Describer<Shoot_>& d);

    void on_enable() override;

private:
    Sequence flash();
};

}  // namespace skyramp
