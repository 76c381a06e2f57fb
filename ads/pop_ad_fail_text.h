#pragma once
// A message that hides itself 2 s of real time after each time it is shown (also while the game is paused).

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

class PopAdFailText : public Component {
public:
    /// Seconds of real time the message stays.
    static constexpr double shown_for = 2.0;

    Ref<Text> adPop;  ///< the text on this object, found when shown

    static void describe(Describer<PopAdFailText>& d);
    void on_enable() override;

private:
    Sequence hide_later();
};

}  // namespace skyramp
