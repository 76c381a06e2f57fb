#pragma once
// A tag-filtered trigger zone that can also remove what entered it, after raising its enter event.

#include "level/trigger_system.h"

namespace skyramp {

class MenuTrigger : public TaggedZone {
public:
    bool destroyObj = false;  ///< destroy the object holding a counted entering collider

    static void describe(Describer<MenuTrigger>& d);

    void on_trigger_enter(Collider& other) override;
    void on_trigger_exit(Collider& other) override;
};

}  // namespace skyramp
