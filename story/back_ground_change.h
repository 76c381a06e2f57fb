#pragma once
// A two-layer background slideshow: the front image shows a picture for 3 s of game time, then fades out
// over the back image at `speed` alpha per second; the back picture moves to the front and a random picture
// from `sprites` goes behind it. The wait starts again whenever the background is shown.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

class BackGroundChange : public Component {
public:
    static constexpr double show_seconds = 3.0;

    // Scene data.
    std::vector<std::string> sprites;  ///< pictures to choose from
    Ref<Image> bG1;                    ///< the front image
    Ref<Image> bG2;                    ///< the back image, drawn behind bG1
    float speed = 0.5f;                ///< alpha the front image loses per second of game time while fading
    bool change = false;               ///< a cross-fade is running

    static void describe(Describer<BackGroundChange>& d);
    void on_enable() override;
    void update() override;

private:
    Sequence wait_then_change();
    void next_picture();
};

}  // namespace skyramp
