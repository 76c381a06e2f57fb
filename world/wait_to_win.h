#pragma once
// Raises GameManager::Level_Complete 3 s of game time after its object is shown.

#include "platform/component.h"
#include "platform/reflection.h"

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
