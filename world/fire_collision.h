#pragma once
// A fire that water puts out: each reported water hit costs one point of health; at 0 it stops burning
// (its flames finish their cycle), and waitTime later reports itself finished to its ItemOnDead.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "world/timeline.h"

namespace skyramp {

class ParticleSystem;

class FireCollision : public Component {
public:
    int health = 100;
    bool isDead = false;
    float waitTime = 2.0f;  ///< seconds from death to ItemOnDead.ItemDone()

    static void describe(Describer<FireCollision>& d);

    /// One point of damage; nothing once dead. A fire that dies hidden reports at its next show.
    void Damage();

    void on_enable() override { report_.resume(*this); }
    void on_disable() override { report_.pause(*this); }

private:
    void die();
    std::vector<Ref<ParticleSystem>> pp;
    Timeline report_;
};

}  // namespace skyramp
