#pragma once
// The HUD's speedometer: the player's car's speed as a number and as a dial that fills with it.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class Image;
class Text;

class Speedometer : public Component {
public:
    Ref<Text> label;  ///< shows whole km/h
    Ref<Image> dial;  ///< a radial fill, full at topSpeedKmh
    float topSpeedKmh = 240;

    static void describe(Describer<Speedometer>& d);
    void update() override;
};

/// The dial's fill for a speed: 0 standing, 1 at `top_kmh` and above.
[[nodiscard]] float speedometer_fill(float kmh, float top_kmh);

}  // namespace skyramp
