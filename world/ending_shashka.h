#pragma once
// The ending celebration: shows the model of the player's chosen car and starts its own sound on the first
// frame in which the level-complete sound plays. Scene data names its object "EndingShashka".

#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

// Kept as spelled: scene data names this type, its fields and its operations so.
class EndingShashka : public Component {
public:
    Ref<AudioSource> OnCompleteSound;
    std::vector<Ref<GameObject>> cars;  ///< one per selectable car, indexed like the car selection

    static void describe(Describer<EndingShashka>& d);

    /// Shows the chosen car's model and silences this object's own audio source until the cue.
    void on_enable() override;
    /// Enables the own audio source (so it plays) once OnCompleteSound plays; at most once per scene.
    void update() override;

private:
    int whichCar = 0;
    bool done = false;
};

}  // namespace skyramp
