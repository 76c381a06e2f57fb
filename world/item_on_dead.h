#pragma once
// The score and event hook of a destructible: run when the item is finished (a fire put out).

#include "platform/core/bindable_event.h"
#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class ItemOnDead : public Component {
public:
    bool increamentScore = false;  ///< add one kill to the level controller's counter
    CustomEvents ThisItem;         ///< every finished item
    CustomEvents AllItem;          ///< the kill counter has reached the level's target
    CustomEvents NoOfItems;        ///< the kill counter has reached Items_Num
    int Items_Num = 0;

    static void describe(Describer<ItemOnDead>& d);

    /// Scores, then fires AllItem and NoOfItems once each, at the first call that finds the counter at or
    /// past their value (so a jump of the counter by more than one cannot skip them), then ThisItem. With no
    /// level controller only ThisItem fires.
    void ItemDone();

private:
    bool all_fired_ = false;
    bool count_fired_ = false;
};

}  // namespace skyramp
