#pragma once
// Turns its object to absolute local angles over 5 s of game time whenever shown. The flagged axes form one
// tween of the local angles: each turns the shorter way from its angle at the show to its target, linear;
// the other axes are left as they are.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

// Kept as spelled: scene data names this type, its fields and its operations so.
class Rotate_Obj : public Component {
public:
    bool rotateX = false;
    float Rotate_Xvalue = 0;  ///< degrees
    bool rotateY = false;
    float Rotate_Yvalue = 0;
    bool rotateZ = false;
    float Rotate_Zvalue = 0;

    static constexpr double seconds = 5;

    static void describe(Describer<Rotate_Obj>& d);

    void on_enable() override;
};

}  // namespace skyramp
