#pragma once
// A configurable entrance animation for a screen element: scale, rotation, move, fade, fill and typed text,
// replayed from the same start values every time the element is shown. Everything runs in real time, so
// the effects also play on screens shown while the game is paused.

#include <string>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/math.h"

namespace skyramp {

class TweenGeneric : public Component {
public:
    // Scene data: which effects run and their targets.
    bool scaleIt = false, rotateIt = false, moveIt = false, fadeIt = false, TextIt = false, fillIt = false;
    Vec3 scaleTo{1, 1, 1};   ///< target local scale
    Vec3 rotateTo{0, 0, 0};  ///< target local rotation, Euler degrees
    Vec3 moveTo{0, 0, 0};    ///< x, y: target anchored position (canvas units); z is ignored
    float duration = 0.3f;   ///< seconds of the scale, rotate and move effects
    float fadeDuration = 0.3f;
    float textDelay = 0.05f;  ///< seconds between typed characters
    float fillVal = 1;        ///< target fill amount, 0..1
    float fadeVal = 0;        ///< target alpha; 0 means 1
    bool once = false;        ///< take the start values from the element when it is created

    static void describe(Describer<TweenGeneric>& d);
    void awake() override;
    void on_enable() override { Play(); }

    /// Starts every enabled effect from its start values; called on each show.
    void Play();

private:
    Sequence type_text();

    Vec2 start_position_{0, 0};
    Vec3 start_rotation_{0, 0, 0};
    Vec3 start_scale_{0, 0, 0};
    std::string full_text_;  ///< the typed text, taken once when created
    SequenceId typing_ = 0;
};

}  // namespace skyramp
