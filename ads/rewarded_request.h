#pragma once
// One request of game code for a rewarded video: it ends once, either paid or failed, whatever the ad
// reports afterwards. Copies share the request, so whichever ad serves it settles it for all holders.

#include <functional>
#include <memory>

#include "platform/core/field_codec.h"

namespace skyramp {

class RewardedRequest {
public:
    /// No request: paying or failing it does nothing.
    RewardedRequest() = default;
    /// `on_earned` runs when the reward is earned; `on_failed` (may be empty) when no reward can come.
    RewardedRequest(std::function<void()> on_earned, std::function<void()> on_failed);

    /// Runs the success callback once if the request is still open, and closes it. Main thread.
    void pay();
    /// Runs the failure callback once if the request is still open, and closes it. Main thread.
    void fail();
    /// True until the request has been paid or failed.
    [[nodiscard]] bool open() const { return state_ && !state_->settled; }

private:
    struct State {
        std::function<void()> on_earned;
        std::function<void()> on_failed;
        bool settled = false;
    };
    void settle(std::function<void()> State::*which);
    std::shared_ptr<State> state_;
};

/// Dumps show whether a request is waiting; requests come from code, never from scene data.
template <>
struct FieldCodec<RewardedRequest> {
    static nlohmann::json write(const RewardedRequest& v, WriteContext&) { return v.open(); }
};

}  // namespace skyramp
