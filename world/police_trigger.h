#pragma once
// The police catch: once caught, the level is failed with one of the catch's failure texts.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class PoliceTrigger : public Component {
public:
    std::vector<std::string> Causes;  ///< failure texts, one chosen at random

    static void describe(Describer<PoliceTrigger>& d);

    /// The first call fails the level with a random cause on the failure screen and fires the animation
    /// trigger "Hit" on this object's Animator; later calls do nothing.
    void Trigger();

private:
    void choose_cause() const;
    bool isCaught = false;
};

}  // namespace skyramp
