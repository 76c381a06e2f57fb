/*
 * Runs coroutines as timed tasks, together with delayed and repeating calls. Starting a sequence
 * wraps it in a heap-held task and runs it to its first wait, which hands the suspended handle and
 * the wake condition back to the runner. One pass resumes clock and next-frame waits and then
 * makes the due calls; another serves the end of the frame. Ended or stopped tasks leave null
 * slots, so indices hold during a walk, and each pass erases them last.
 */
#include "platform/core/sequence.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/time.h"
#include "platform/store/log.h"

namespace skyramp {

// The exception ends here, so the coroutine still reaches its final suspend and an awaiting parent
// goes on as if this sequence had finished normally.
void Sequence::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log::error(std::string("sequence failed: ") + e.what());
    } catch (...) {
        log::error("sequence failed");
    }
}

Sequence& Sequence::operator=(Sequence&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) handle_.destroy();
}

// The child shares the parent's task, so a wait inside it suspends that one task. Returning the
// handle starts the child at once; its final suspend resumes the parent through the continuation.
std::coroutine_handle<> Sequence::await_suspend(Handle parent) noexcept {
    handle_.promise().task = parent.promise().task;
    handle_.promise().continuation = parent;
    return handle_;
}

void WaitFor::await_suspend(Sequence::Handle h) const {
    SequenceTask* task = h.promise().task;
    task->runner->suspend_current(h, *task, *this);
}

SequenceRunner::~SequenceRunner() {
    // Frames die before the runner; their destructors must not find a half-destroyed task list.
    auto tasks = std::move(tasks_);
    tasks.clear();
}

void SequenceRunner::suspend_current(std::coroutine_handle<> h, SequenceTask& task, const WaitFor& wait) {
    // The handle may belong to a nested sequence: the task resumes at the innermost frame, not at
    // its root.
    task.resume_point = h;
    task.wait = wait.kind;
    task.suspended_frame = time_.frame();
    task.suspended_at_end_of_frame = phase_end_of_frame_;
    // A 0.3 s wait ends 211,680,000 ticks from now, exactly 18 frames of 1/60 s.
    if (wait.kind == WaitKind::game) task.until = time_.game_ticks() + to_ticks(wait.seconds);
    if (wait.kind == WaitKind::real) task.until = time_.real_ticks() + to_ticks(wait.seconds);
}

SequenceId SequenceRunner::start(Component& owner, Sequence sequence, std::string name) {
    auto task = std::make_unique<SequenceTask>();
    task->id = next_id_++;
    task->name = std::move(name);
    task->owner = &owner;
    task->owner_key = &owner;
    task->runner = this;
    task->root = std::move(sequence);
    auto handle = task->root.handle();
    // Ids begin at 1, so 0 tells the caller that an empty sequence was not started.
    if (!handle) return 0;
    handle.promise().task = task.get();
    task->resume_point = handle;
    const SequenceId id = task->id;
    tasks_.push_back(std::move(task));
    // The first step runs now, up to the first wait.
    resume(*tasks_.back());
    // The first step may have started further sequences, so this one need not be last any more;
    // its id finds the slot.
    for (size_t i = 0; i < tasks_.size(); ++i)
        if (tasks_[i] && tasks_[i]->id == id) finish_if_over(tasks_[i]);
    return id;
}

void SequenceRunner::resume(SequenceTask& task) {
    // While this is set, stop() and stop_all() only mark the task, because a frame must not be
    // destroyed while it executes.
    task.running = true;
    auto point = std::exchange(task.resume_point, {});
    point.resume();
    task.running = false;
}

void SequenceRunner::finish_if_over(std::unique_ptr<SequenceTask>& slot) {
    if (slot->stopped || slot->root.handle().done()) slot.reset();
}

void SequenceRunner::stop(SequenceId id) {
    for (size_t i = 0; i < tasks_.size(); ++i) {
        if (!tasks_[i] || tasks_[i]->id != id) continue;
        tasks_[i]->stopped = true;
        if (!tasks_[i]->running) tasks_[i].reset();
    }
}

void SequenceRunner::stop_all(const Component& owner) {
    // Index walk: a frame's destructors may start sequences, which appends to the list.
    for (size_t i = 0; i < tasks_.size(); ++i) {
        if (!tasks_[i] || tasks_[i]->owner_key != &owner) continue;
        tasks_[i]->stopped = true;
        // A sequence stopping its own owner finishes its step; the frame dies when the step suspends.
        if (!tasks_[i]->running) tasks_[i].reset();
    }
}

namespace {
// Only an end-of-frame wait can end in the frame it began: begun during the update of frame 5 it
// ends with frame 5, but begun in that frame's closing phase it ends with frame 6.
bool wait_over(const SequenceTask& task, const Time& time, bool end_of_frame_phase) {
    const bool later_frame = time.frame() > task.suspended_frame;
    switch (task.wait) {
        case WaitKind::game:
            return later_frame && time.game_ticks() >= task.until;
        case WaitKind::real:
            return later_frame && time.real_ticks() >= task.until;
        case WaitKind::next_frame:
            return later_frame && !end_of_frame_phase;
        case WaitKind::end_of_frame:
            return end_of_frame_phase && (later_frame || !task.suspended_at_end_of_frame);
    }
    return false;
}
}  // namespace

void SequenceRunner::resume_due() {
    phase_end_of_frame_ = false;
    // Sequences started during this pass are appended and not resumed: they suspended in this frame.
    for (size_t i = 0; i < tasks_.size(); ++i) {
        if (!tasks_[i] || tasks_[i]->running) continue;
        if (tasks_[i]->wait == WaitKind::end_of_frame || !wait_over(*tasks_[i], time_, false)) continue;
        resume(*tasks_[i]);
        finish_if_over(tasks_[i]);
    }
    run_due_invokes();
    compact();
}

void SequenceRunner::resume_end_of_frame() {
    phase_end_of_frame_ = true;
    for (size_t i = 0; i < tasks_.size(); ++i) {
        if (!tasks_[i] || tasks_[i]->running || !wait_over(*tasks_[i], time_, true)) continue;
        resume(*tasks_[i]);
        finish_if_over(tasks_[i]);
    }
    phase_end_of_frame_ = false;
    compact();
}

void SequenceRunner::compact() {
    std::erase_if(tasks_, [](const auto& slot) { return !slot; });
}

void SequenceRunner::add_invoke(Component& owner, std::function<void()> action, double delay,
                                double interval) {
    // A negative interval marks a one-shot call; zero becomes one tick, so a repeating call's due
    // time still moves forward.
    const Ticks every = interval < 0 ? -1 : std::max<Ticks>(to_ticks(interval), 1);
    invokes_.push_back({&owner, &owner, std::move(action), time_.game_ticks() + to_ticks(delay), every});
}

// Only marks the calls, since an action may cancel while run_due_invokes() walks the list; that
// walk erases them at its end.
void SequenceRunner::cancel_invokes(const Component& owner) {
    for (auto& call : invokes_)
        if (call.owner_key == &owner) call.cancelled = true;
}

bool SequenceRunner::has_invokes(const Component& owner) const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [&](const Invoke& c) { return c.owner_key == &owner && !c.cancelled; });
}

void SequenceRunner::run_due_invokes() {
    // Calls may add or cancel calls; walk by index and read the entry afresh each time.
    for (size_t i = 0; i < invokes_.size(); ++i) {
        if (invokes_[i].cancelled || !invokes_[i].owner || time_.game_ticks() < invokes_[i].due) continue;
        // Copied because the action may add calls, which can move the entries in memory.
        auto action = invokes_[i].action;
        // Updated before the call, so has_invokes() no longer counts a one-shot that is running.
        // Repeats step from the previous due time: due at 1.0 s, every 0.5 s and run at 1.02 s,
        // the next is due at 1.5 s.
        if (invokes_[i].interval < 0)
            invokes_[i].cancelled = true;
        else
            invokes_[i].due += invokes_[i].interval;
        action();
    }
    std::erase_if(invokes_, [](const Invoke& c) { return c.cancelled || !c.owner; });
}

size_t SequenceRunner::count() const {
    return static_cast<size_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return t != nullptr; }));
}

std::vector<std::string> SequenceRunner::names() const {
    std::vector<std::string> out;
    for (auto& t : tasks_)
        if (t) out.push_back(t->name);
    return out;
}

}  // namespace skyramp
