#pragma once
// Raises GameManager::Level_Complete 3 s of game time after its object is shown.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class WaitToWin : public Component {
public:
    static constexpr double wait_seconds = 3;

    static void describe(Describer<WaitToWin>&) {}

    /// Raises the flag even when the level has already ended.
    void on_enable() override;

private:
    Sequence raise_after_wait();
};

}  // namespace skyramp
