#pragma once
// The sun: a directional light shining along its object's forward axis.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/math.h"
#include "platform/render/render_frame.h"

namespace skyramp {

class Light : public Component {
public:
    Color color{1, 0.96f, 0.88f, 1};
    float intensity = 1;
    Color ambient{0.45f, 0.5f, 0.6f, 1};
    bool shadows = true;
    bool softShadows = true;
    float shadowDistance = 80;

    static void describe(Describer<Light>& d);
    [[nodiscard]] render::DirectionalLight light() const;
};

}  // namespace skyramp
