#pragma once
// Shakes a fixed or cutscene camera along world x and y with a slow sway and a fast jitter of Perlin noise.
// Not for the follow camera, which places itself every frame.

#include <optional>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "world/noise.h"

namespace skyramp {

class CameraShaker : public Component {
public:
    float bigRadius = 3;  ///< world units of the slow sway
    float bigSpeed = 0.5f;
    float smallRadius = 0.5f;  ///< world units of the fast jitter
    float smallSpeed = 2;
    float waitTime = 0;   ///< seconds of game time before a shake starts
    float ShakeTime = 1;  ///< seconds a shake lasts

    static void describe(Describer<CameraShaker>& d);

    void start() override;
    void update() override;
    void on_disable() override;

    /// Ends a running shake at its rest position and starts the sequence again from its wait; refused while
    /// the object is hidden.
    void restart_shake();
    [[nodiscard]] bool shaking() const { return ToShake; }
    /// Where the object stood when the current shake began.
    [[nodiscard]] Vec3 rest_position() const { return initPos; }

private:
    Sequence shake();
    void settle();

    struct Sources {
        Noise bigX, bigY, smallX, smallY;
    };
    Vec3 initPos{0, 0, 0};
    std::optional<Sources> noise;
    bool ToShake = false;
    SequenceId running = 0;
};

}  // namespace skyramp
