#pragma once
// How a render texture is laid onto the screen: its corners and outline (the minimap's round frame).

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/math.h"

namespace skyramp {

class ScreenMaterial : public Component {
public:
    float cornerRadius = 0;  ///< as a part of the drawn width; 0.5 makes a round picture
    float borderWidth = 0;   ///< pixels of outline; 0 draws none
    Color borderColor{1, 1, 1, 0.9f};

    static void describe(Describer<ScreenMaterial>& d);
};

}  // namespace skyramp
