#pragma once
// A level's sky and fog: the colours of the sky from zenith to horizon and the haze that hides the far
// end of what the camera draws.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/math.h"
#include "platform/render/render_frame.h"

namespace skyramp {

class Atmosphere : public Component {
public:
    Color zenith{0.25f, 0.55f, 0.95f, 1};
    Color horizon{0.75f, 0.88f, 1, 1};
    Color fogColor{0.75f, 0.88f, 1, 1};
    float fogStart = 120;  ///< metres from the camera where the haze begins
    float fogEnd = 600;    ///< where it hides everything; keep it inside the camera's far clip
    bool sunDisc = true;

    static void describe(Describer<Atmosphere>& d);
    /// Puts this sky and fog into a frame.
    void apply(render::RenderFrame& frame) const;
};

}  // namespace skyramp
