#pragma once
// Action lists bound in scene data: target object, component type, operation, one optional argument.
// Buttons' clicks, trigger zones' events and animation events are all BindableEvents.

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/object.h"

namespace skyramp {

class GameObject;
struct OperationInfo;

/// The argument of a bound action. `std::monostate` is "no argument", distinct from an empty text.
using Argument = std::variant<std::monostate, bool, int, float, std::string, Ref<GameObject>>;

enum class ArgKind { none, boolean, integer, number, text, object };

[[nodiscard]] ArgKind kind_of(const Argument& arg);
[[nodiscard]] const char* kind_name(ArgKind kind);

struct BoundAction {
    Ref<GameObject> target;
    std::string component;  ///< registered type name, or "GameObject" for the object's own operations
    std::string operation;
    Argument argument;
    const OperationInfo* resolved = nullptr;  ///< checked when bound
};

class BindableEvent {
public:
    /// Runs every bound action, then every listener, in order. A missing target is skipped with an error
    /// line.
    void invoke() const;
    /// Adds an action from code; returns an error text when the target has no such operation or the argument
    /// does not fit it.
    std::optional<std::string> bind(BoundAction action);
    void add_listener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void clear() {
        actions_.clear();
        listeners_.clear();
    }

    [[nodiscard]] const std::vector<BoundAction>& actions() const { return actions_; }
    /// For the scene reader, which fills actions before their targets exist.
    [[nodiscard]] std::vector<BoundAction>& mutable_actions() { return actions_; }
    [[nodiscard]] bool empty() const { return actions_.empty() && listeners_.empty(); }

private:
    std::vector<BoundAction> actions_;
    std::vector<std::function<void()>> listeners_;
};

/// The game's own event type; identical to BindableEvent.
class CustomEvents : public BindableEvent {};

/// Watches events fire and objects show and hide, for scenario traces.
class TraceHook {
public:
    virtual ~TraceHook() = default;
    /// Before the event's actions run.
    virtual void event_fired(const BindableEvent& event) = 0;
    /// After the object's shown flag changed, before its components and children follow.
    virtual void shown_changed(const GameObject& object, bool shown) = 0;
};

/// Null unless a trace runs: the only cost of tracing when off is checking this pointer.
inline TraceHook* trace_hook = nullptr;

}  // namespace skyramp
