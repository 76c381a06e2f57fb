#pragma once
// Timed sequences: C++20 coroutines owned by a component.
//
//   Sequence blink() {
//       co_await wait_game(2.0);   // game time: stands still at time scale 0
//       lamp->set_active(false);
//       co_await wait_real(0.3);   // real time: runs on while paused
//   }
//   start_sequence(blink());      // runs up to the first wait now
//
// A sequence may co_await another Sequence, which runs inline as part of it. Hiding or destroying the owner's
// object stops its sequences: the coroutine frame is destroyed and nothing resumes. A step that hides its own
// object runs to its end first; the frame is destroyed when that step suspends.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/time.h"

namespace skyramp {

class Component;
struct SequenceTask;

using SequenceId = std::uint64_t;

class [[nodiscard]] Sequence {
public:
    struct promise_type {
        SequenceTask* task = nullptr;
        std::coroutine_handle<> continuation;  ///< the awaiting parent sequence, if any

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct Resume {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                    auto next = h.promise().continuation;
                    return next ? next : std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return Resume{};
        }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept;
    ~Sequence();

    // Awaiting a sequence runs it inline until it finishes.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

    [[nodiscard]] Handle handle() const { return handle_; }

private:
    explicit Sequence(Handle h) : handle_(h) {}
    Handle handle_;
};

enum class WaitKind { game, real, next_frame, end_of_frame };

/// What a suspended sequence waits for.
struct WaitFor {
    WaitKind kind;
    double seconds = 0;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

/// Resume after `seconds` of game time (scaled; frozen at time scale 0), at the earliest next frame.
inline WaitFor wait_game(double seconds) {
    return {WaitKind::game, seconds};
}
/// Resume after `seconds` of real time (unaffected by the time scale), at the earliest next frame.
inline WaitFor wait_real(double seconds) {
    return {WaitKind::real, seconds};
}
/// Resume in the next frame's sequence phase.
inline WaitFor next_frame() {
    return {WaitKind::next_frame};
}
/// Resume after this frame has been rendered.
inline WaitFor end_of_frame() {
    return {WaitKind::end_of_frame};
}

/// One running sequence: its root coroutine, its owner and what it waits for.
struct SequenceTask {
    SequenceId id = 0;
    std::string name;
    Ref<Component> owner;
    Component* owner_key = nullptr;  ///< identity of the owner, valid to compare even after it is freed
    Sequence root;
    std::coroutine_handle<> resume_point;
    WaitKind wait = WaitKind::next_frame;
    Ticks until = 0;  ///< game or real clock at which a timed wait ends
    std::uint64_t suspended_frame = 0;
    bool suspended_at_end_of_frame = false;
    bool running = false;
    bool stopped = false;
    class SequenceRunner* runner = nullptr;
};

/// Owns all running sequences and delayed calls, and resumes them in their frame phases.
class SequenceRunner {
public:
    explicit SequenceRunner(const Time& time) : time_(time) {}
    ~SequenceRunner();

    SequenceId start(Component& owner, Sequence sequence, std::string name);
    void stop(SequenceId id);
    void stop_all(const Component& owner);

    /// Resumes sequences whose game, real or next-frame wait is over. Called once per frame after update.
    void resume_due();
    /// Resumes sequences waiting for the end of the frame.
    void resume_end_of_frame();

    void add_invoke(Component& owner, std::function<void()> action, double delay, double interval);
    void cancel_invokes(const Component& owner);
    [[nodiscard]] bool has_invokes(const Component& owner) const;

    /// Live sequences, for the inspector and tests.
    [[nodiscard]] size_t count() const;
    [[nodiscard]] std::vector<std::string> names() const;

    void suspend_current(std::coroutine_handle<> h, SequenceTask& task, const WaitFor& wait);

private:
    struct Invoke {
        Ref<Component> owner;
        const Component* owner_key;
        std::function<void()> action;
        Ticks due;
        Ticks interval;  ///< <0 for a one-shot call
        bool cancelled = false;
    };
    void resume(SequenceTask& task);
    void finish_if_over(std::unique_ptr<SequenceTask>& slot);
    void run_due_invokes();
    void compact();

    const Time& time_;
    std::vector<std::unique_ptr<SequenceTask>> tasks_;
    std::vector<Invoke> invokes_;
    SequenceId next_id_ = 1;
    bool phase_end_of_frame_ = false;
};

}  // namespace skyramp
