/*
 * Enabling the component starts a coroutine that suspends on game time, then sets a flag on
 * GameManager.
 */
#include "world/wait_to_win.h"

#include "level/game_manager.h"
#include "platform/core/reflection.h"

namespace skyramp {

void WaitToWin::on_enable() {
    start_sequence(raise_after_wait(), "WaitToWin");
}

Sequence WaitToWin::raise_after_wait() {
    co_await wait_game(wait_seconds);
    GameManager::Level_Complete = true;
}

}  // namespace skyramp
