#pragma once
// A delayed sound: 0.4 s of game time after each show, the audio source on the same object plays from its
// start.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

// Kept as spelled: scene data names this type, its fields and its operations so.
class playSound : public Component {
public:
    static constexpr double delay = 0.4;

    static void describe(Describer<playSound>& d);

    /// Plays the object's audio source from its start; nothing without one.
    void Sound();

    void on_enable() override;

private:
    Sequence sound_later();
};

}  // namespace skyramp
