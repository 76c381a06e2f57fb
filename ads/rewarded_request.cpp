#include "ads/rewarded_request.h"

#include <utility>

namespace skyramp {

RewardedRequest::RewardedRequest(std::function<void()> on_earned, std::function<void()> on_failed)
    : state_(std::make_shared<State>(State{std::move(on_earned), std::move(on_failed)})) {}

void RewardedRequest::pay() {
    settle(&State::on_earned);
}

void RewardedRequest::fail() {
    settle(&State::on_failed);
}

void RewardedRequest::settle(std::function<void()> State::*which) {
    if (!open()) return;
    // Closed before the callback runs, so a callback that asks again cannot settle this request twice.
    state_->settled = true;
    const std::function<void()> callback = std::move((*state_).*which);
    state_->on_earned = nullptr;
    state_->on_failed = nullptr;
    if (callback) callback();
}

}  // namespace skyramp
