/*
 * Binds actions to operations and runs them when an event fires. Actions arrive from code through
 * bind or from scene JSON through read_event, and both ways end in resolve, which turns the
 * component and operation names into a stored OperationInfo. While a scene is read, targets and
 * object arguments are filled in by callbacks given to read_reference, so an action is first
 * checked without its target and again once the target is known. invoke then needs only the
 * receiver and the stored operation, and write_event produces the same JSON shape that read_event
 * accepts.
 */
#include "platform/core/bindable_event.h"

#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/store/log.h"

namespace skyramp {

// Relies on ArgKind listing its values in the same order as the alternatives of Argument: an int
// is alternative 2 and ArgKind::integer is 2. Change both together.
ArgKind kind_of(const Argument& arg) {
    return static_cast<ArgKind>(arg.index());
}

// The phrases are made to fit the sentence resolve builds, as in "takes a float argument, not an
// int argument".
const char* kind_name(ArgKind kind) {
    switch (kind) {
        case ArgKind::none:
            return "no argument";
        case ArgKind::boolean:
            return "a bool argument";
        case ArgKind::integer:
            return "an int argument";
        case ArgKind::number:
            return "a float argument";
        case ArgKind::text:
            return "a text argument";
        case ArgKind::object:
            return "an object argument";
    }
    return "?";
}

namespace {

/// Finds what an action calls on its target, or says why it cannot.
std::optional<std::string> resolve(BoundAction& action) {
    const TypeInfo* type = ComponentRegistry::global().find(action.component);
    if (!type) return "unknown component type \"" + action.component + "\"";
    const OperationInfo* op = type->operation(action.operation);
    if (!op) return "no operation \"" + action.operation + "\" in " + action.component;
    const ArgKind given = kind_of(action.argument);
    // Kinds must match exactly, so an int is not converted for an operation that takes a float.
    // Leaving the argument out passes only where the operation accepts that.
    if (given != op->kind && !(given == ArgKind::none && op->accepts_missing))
        return action.component + "." + action.operation + " takes " + kind_name(op->kind) + ", not " +
               kind_name(given);
    // A null target passes, which lets read_action check names and kinds before the objects exist.
    // "GameObject" names the target itself, so there is no component to look for.
    GameObject* target = action.target.get();
    if (target && action.component != "GameObject" && !target->get_component(action.component))
        return "target " + target->path() + " has no " + action.component + " component";
    // Set only after every check has passed; invoke refuses an action where this is still null.
    action.resolved = op;
    return {};
}

// Looks the component up at each call instead of keeping a pointer, so one that has since left its
// object gives null.
Object* receiver(const BoundAction& action) {
    GameObject* target = action.target.get();
    if (!target) return nullptr;
    if (action.component == "GameObject") return target;
    return target->get_component(action.component);
}

// These are the keys read_argument understands. Null stands for "no argument", a case write_event
// leaves out before it asks for a key.
const char* argument_key(ArgKind kind) {
    switch (kind) {
        case ArgKind::boolean:
            return "bool";
        case ArgKind::integer:
            return "int";
        case ArgKind::number:
            return "float";
        case ArgKind::text:
            return "text";
        case ArgKind::object:
            return "object";
        case ArgKind::none:
            break;
    }
    return nullptr;
}

// Takes the event and an index, not a reference to the argument, because the object callback may
// run after the vector has grown. The event itself must stay at its address until the references
// are resolved.
ReadError read_argument(const nlohmann::json& j, BindableEvent& event, size_t index, ReadContext& ctx) {
    Argument& arg = event.mutable_actions()[index].argument;
    if (!j.is_object() || j.size() != 1)
        return ctx.fail("expected one of {\"bool\"|\"int\"|\"float\"|\"text\"|\"object\": value}");
    const std::string key = j.begin().key();
    const nlohmann::json& value = j.begin().value();
    const size_t base = ctx.path.size();
    ctx.path += "/" + key;
    ReadError error;
    // Key and value type are tested together, so a known key with a wrong value falls through to
    // the last branch, which picks the message by key: {"bool": 1} gives "expected true or false".
    if (key == "bool" && value.is_boolean())
        arg = value.get<bool>();
    else if (key == "int" && is_int32(value))
        arg = value.get<int>();
    else if (key == "float" && value.is_number() && fits_float<float>(value))
        arg = value.get<float>();
    else if (key == "text" && value.is_string())
        arg = value.get<std::string>();
    else if (key == "object") {
        arg = Ref<GameObject>();  // the kind is known now; the object once every object exists
        error = read_reference(value, ctx, [&event, index](GameObject* g) -> ReadError {
            event.mutable_actions()[index].argument = Ref<GameObject>(g);
            return {};
        });
    } else
        error = ctx.fail(std::string("expected ") + (key == "bool"   ? "true or false"
                                                     : key == "text" ? "a text"
                                                     : key == "int"  ? "an integer"
                                                     : key == "float"
                                                         ? "a number"
                                                         : "a bool, int, float, text or object argument"));
    ctx.path.resize(base);
    return error;
}

ReadError read_action(const nlohmann::json& j, BindableEvent& event, ReadContext& ctx) {
    static const char* const keys[] = {"target", "component", "operation", "argument"};
    if (!j.is_object()) return ctx.fail("expected an action {target, component, operation, argument}");
    // Unknown members are refused, so a misspelt "argument" is reported and not silently taken as
    // no argument.
    for (auto& [key, value] : j.items())
        if (std::find(std::begin(keys), std::end(keys), key) == std::end(keys))
            return ctx.fail("unexpected member \"" + key + "\"");
    for (const char* key : {"component", "operation"})
        if (!j.contains(key) || !j[key].is_string())
            return ctx.fail(std::string("expected a text \"") + key + "\"");
    if (!j.contains("target")) return ctx.fail("expected a \"target\"");

    // The action goes in before its argument is read, since read_argument writes into that slot.
    // The index stays right because reading only appends.
    const size_t index = event.mutable_actions().size();
    event.mutable_actions().push_back(
        {nullptr, j["component"].get<std::string>(), j["operation"].get<std::string>(), {}, nullptr});
    const size_t base = ctx.path.size();
    if (j.contains("argument")) {
        ctx.path += "/argument";
        // This return leaves "/argument" on ctx.path; read_event cuts the path back after each
        // action.
        if (auto e = read_argument(j["argument"], event, index, ctx)) return e;
        ctx.path.resize(base);
    }
    // The kind check needs no target; do it now so the message points at the action itself.
    BoundAction probe = event.mutable_actions()[index];
    // Works on a copy, so the stored action keeps a null resolved pointer until its target has
    // been checked too.
    probe.target = nullptr;
    if (auto why = resolve(probe)) return ctx.fail(*why);

    ctx.path += "/target";
    // The path is captured by value because ctx.path will have moved on when the callback runs.
    // Resolving again with the real target adds the check for the component and stores the
    // operation.
    auto error = read_reference(j["target"], ctx,
                                [&event, index, path = ctx.path.substr(0, base)](GameObject* g) -> ReadError {
                                    BoundAction& action = event.mutable_actions()[index];
                                    action.target = g;
                                    if (!g) return path + "/target: expected an object id";
                                    if (auto why = resolve(action)) return path + ": " + *why;
                                    return {};
                                });
    ctx.path.resize(base);
    return error;
}

}  // namespace

// Replaces whatever the event held, listeners included. Reading stops at the first error, and the
// actions read up to then stay in the event.
ReadError read_event(const nlohmann::json& j, BindableEvent& v, ReadContext& ctx) {
    if (!j.is_array()) return ctx.fail("expected an array of actions");
    v.clear();
    v.mutable_actions().reserve(j.size());
    const size_t base = ctx.path.size();
    for (size_t i = 0; i < j.size(); ++i) {
        ctx.path += '/';  // in two steps: the joined temporary trips a false -Wrestrict in GCC 12
        ctx.path += std::to_string(i);
        auto error = read_action(j[i], v, ctx);
        ctx.path.resize(base);
        if (error) return error;
    }
    return {};
}

nlohmann::json write_event(const BindableEvent& v, WriteContext& ctx) {
    auto out = nlohmann::json::array();
    for (auto& a : v.actions()) {
        nlohmann::json action = {
            {"target", ctx.ref(a.target.get())}, {"component", a.component}, {"operation", a.operation}};
        const ArgKind kind = kind_of(a.argument);
        if (kind == ArgKind::object)
            action["argument"] = {{"object", ctx.ref(std::get<Ref<GameObject>>(a.argument).get())}};
        else if (kind != ArgKind::none)
            std::visit(
                [&](const auto& value) {
                    using V = std::decay_t<decltype(value)>;
                    // The visitor is compiled for every alternative, so the two that are not
                    // written as plain values must be excluded here, although the kind checks
                    // above already keep them out at run time.
                    if constexpr (!std::is_same_v<V, std::monostate> && !std::is_same_v<V, Ref<GameObject>>)
                        action["argument"] = {{argument_key(kind), value}};
                },
                a.argument);
        out.push_back(std::move(action));
    }
    return out;
}

// A refused action leaves the event unchanged. A null target is accepted here and shows up as an
// error line when the event fires.
std::optional<std::string> BindableEvent::bind(BoundAction action) {
    if (auto why = resolve(action)) return why;
    actions_.push_back(std::move(action));
    return {};
}

void BindableEvent::invoke() const {
    if (trace_hook) trace_hook->event_fired(*this);
    // An action may rebind or clear this event; run a copy.
    const auto actions = actions_;
    // With both lists copied, a clear() made by an action does not stop the rest of this run, and
    // a listener added meanwhile is first called by the next invoke.
    const auto listeners = listeners_;
    for (const auto& action : actions) {
        Object* target = receiver(action);
        // Only this action is dropped; the later actions and the listeners still run.
        if (!target || !action.resolved) {
            log::error("event action " + action.component + "." + action.operation + ": target is missing");
            continue;
        }
        action.resolved->call(*target, action.argument);
    }
    for (const auto& listener : listeners) listener();
}

}  // namespace skyramp
