#pragma once
// Brings the ad SDK's reports, which arrive on the SDK's own thread, to the engine's main loop.
//
// A component owns a MainLoopChannel; the SDK callbacks it registers hold a copy of its sender. Closing
// the channel (the component's end) makes later reports fall away, so no report outlives its receiver.

#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace skyramp {

class MainLoopSender {
public:
    /// Queues `call` for the start of the engine's next frame; dropped once the channel is closed. Any
    /// thread.
    void operator()(std::function<void()> call) const;

private:
    friend class MainLoopChannel;
    struct State {
        std::mutex mutex;
        Engine* engine = nullptr;
    };
    std::shared_ptr<State> state_;
};

class MainLoopChannel {
public:
    MainLoopChannel() = default;
    ~MainLoopChannel() { close(); }
    MainLoopChannel(const MainLoopChannel&) = delete;
    MainLoopChannel& operator=(const MainLoopChannel&) = delete;

    /// Starts delivering to `engine`'s main loop.
    void open(Engine& engine);
    /// Drops every later call; waits for a call being queued on another thread. Idempotent.
    void close();
    /// A copy for an SDK callback; valid after the channel has closed (it then drops calls).
    [[nodiscard]] MainLoopSender sender() const { return sender_; }

private:
    MainLoopSender sender_;
};

/// An SDK report that runs `handler(component, report arguments...)` on the main loop, if the component
/// still exists then. The report's arguments are copied across.
template <class C, class Handler>
auto on_main_loop(const MainLoopSender& send, C& component, Handler handler) {
    return [send, self = Ref<C>(&component), handler](const auto&... args) {
        send([self, handler, ... copies = std::decay_t<decltype(args)>(args)] {
            if (C* c = self.get()) std::invoke(handler, *c, copies...);
        });
    };
}

}  // namespace skyramp
