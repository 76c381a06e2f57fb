/*
 * Connects a component to the engine of the object that owns it. Sequences and delayed calls are
 * kept by the engine under this component, and enabling goes through Lifecycle. Apart from the
 * destructor, the forwarding methods use object_ unchecked, so the component must be attached
 * first.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/lifecycle.h"

namespace skyramp {

// The engine's phase lists hold raw pointers, so a component that dies while live must clear its
// slots there.
Component::~Component() {
    if (live_ && object_ && object_->scene()) object_->engine().on_component_dead(*this);
}

Transform& Component::transform() const {
    return object_->transform();
}

Engine& Component::engine() const {
    return object_->engine();
}

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Lifecycle::refresh(*this);
}

// Reads live_, not enabled_: an enabled component of a hidden object is not active.
bool Component::active_and_enabled() const {
    return live_;
}

SequenceId Component::start_sequence(Sequence sequence, std::string name) {
    // Like the engine it mirrors, a hidden object cannot start sequences.
    if (!object_->shown()) return 0;
    return engine().sequences().start(*this, std::move(sequence), std::move(name));
}

void Component::stop_sequence(SequenceId id) {
    engine().sequences().stop(id);
}

void Component::stop_all_sequences() {
    engine().sequences().stop_all(*this);
}

void Component::invoke(std::function<void()> action, double delay) {
    // The interval of -1 marks a call that does not repeat.
    engine().sequences().add_invoke(*this, std::move(action), delay, -1);
}

void Component::invoke_repeating(std::function<void()> action, double delay, double interval) {
    engine().sequences().add_invoke(*this, std::move(action), delay, interval);
}

void Component::cancel_invokes() {
    engine().sequences().cancel_invokes(*this);
}

bool Component::is_invoking() const {
    return engine().sequences().has_invokes(*this);
}

}  // namespace skyramp
