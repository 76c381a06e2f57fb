/*
 * Posts calls to the engine under a mutex that close also takes, so once close returns, no sender
 * copy can reach the engine.
 */
#include "ads/main_loop_channel.h"

namespace skyramp {

void MainLoopSender::operator()(std::function<void()> call) const {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    if (state_->engine) state_->engine->post(std::move(call));
}

void MainLoopChannel::open(Engine& engine) {
    close();
    // Fresh state leaves senders from an earlier opening cut off.
    sender_.state_ = std::make_shared<MainLoopSender::State>();
    sender_.state_->engine = &engine;
}

void MainLoopChannel::close() {
    if (!sender_.state_) return;
    std::lock_guard lock(sender_.state_->mutex);
    sender_.state_->engine = nullptr;
}

}  // namespace skyramp
