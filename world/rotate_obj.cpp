/*
 * Starts a tween at each show for every axis whose flag is set. As the targets are absolute
 * angles, showing the object again after a finished turn does not add another turn.
 */
#include "world/rotate_obj.h"

#include "platform/anim/tween.h"
#include "platform/core/reflection.h"

namespace skyramp {

void Rotate_Obj::describe(Describer<Rotate_Obj>& d) {
    d.field("rotateX", &Rotate_Obj::rotateX)
        .field("Rotate_Xvalue", &Rotate_Obj::Rotate_Xvalue)
        .field("rotateY", &Rotate_Obj::rotateY)
        .field("Rotate_Yvalue", &Rotate_Obj::Rotate_Yvalue)
        .field("rotateZ", &Rotate_Obj::rotateZ)
        .field("Rotate_Zvalue", &Rotate_Obj::Rotate_Zvalue);
}

void Rotate_Obj::on_enable() {
    TweenSystem& tweens = engine().tweens();
    const struct {
        bool on;
        Axis axis;
        float degrees;
    } axes[] = {{rotateX, Axis::x, Rotate_Xvalue},
                {rotateY, Axis::y, Rotate_Yvalue},
                {rotateZ, Axis::z, Rotate_Zvalue}};
    // With only rotateY set and Rotate_Yvalue at 90, a single call turns y to 90 degrees, and x
    // and z get no tween.
    for (const auto& a : axes)
        if (a.on) tweens.rotate_axis_to(game_object(), a.axis, a.degrees, seconds);
}

}  // namespace skyramp
