#pragma once
// An effect that comes and goes: hidden 3 to 7 whole seconds (drawn from the engine's random source), then
// shown with its animation running for exactly 5 s, for as long as this object is shown.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class Animator;

class ParticlesControllers : public Component {
public:
    Ref<GameObject> obj;
    Ref<Animator> animator;

    static constexpr double shown_for = 5;

    static void describe(Describer<ParticlesControllers>& d);

    void on_enable() override;

private:
    Sequence cycle();
    void set(bool on);
};

}  // namespace skyramp
