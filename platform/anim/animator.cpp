/*
 * Plays keyframe animation on a game object and its children, driven by a JSON controller of
 * parameters, clips and layered state machines. The first call that needs the controller reads and
 * checks the whole document, and keeps it only if no error turned up. From then on each step moves
 * a layer's clock, writes the sampled values to the targets, fires the events it passed and takes
 * at most one transition. Layers run in order and share the parameters, so a trigger used up by
 * one layer is gone for the next, and a later layer overwrites what an earlier one wrote to the
 * same property.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/store/log.h"

namespace skyramp {

using nlohmann::json;

// ---- controller data -------------------------------------------------------------------------------

namespace animation {

enum class ParameterKind : std::uint8_t { trigger, boolean, integer, number };
enum class Compare { set, equals, not_equals, greater, less };

// The value is a double for all kinds. It holds any 32-bit int exactly, so the equality tests on
// integer parameters are exact.
struct Parameter {
    std::string name;
    ParameterKind kind = ParameterKind::trigger;
    double value = 0;  ///< bools and triggers as 0 or 1
};

template <class V>
struct Key {
    float time = 0;
    V value{};
};

// An empty key list means the clip leaves that property alone. The target is resolved while
// reading, but the object may be gone by the time the clip plays, so `apply_track` checks it each
// time.
struct Track {
    Ref<GameObject> target;
    std::vector<Key<Vec3>> position, rotation, scale;
    std::vector<Key<bool>> active;
};

struct ClipEvent {
    float time = 0;
    BindableEvent action;
};

struct Clip {
    float length = 0;
    std::vector<Track> tracks;
    std::vector<ClipEvent> events;  ///< in time order
};

struct State {
    std::string name;
    const Clip* clip = nullptr;  ///< null: the state holds nothing and ends at once
    float speed = 1;
    bool loop = false;
};

struct Condition {
    size_t parameter = 0;
    Compare compare = Compare::set;
    double value = 0;
};

constexpr int any_state = -1;

// Fires when all its conditions hold and, with `on_end`, the clip has also played through. The
// states are indices into the layer's `states`.
struct Transition {
    int from = any_state;
    int to = 0;
    bool on_end = false;
    std::vector<Condition> conditions;
};

struct Layer {
    std::string name;
    std::vector<State> states;
    std::vector<Transition> transitions;  ///< those from any state first
    int default_state = 0;
};

// `State::clip` points into `clips`. A `std::map` keeps its elements in place as it grows, so
// those pointers stay good while more clips are added; a vector would break them.
struct Controller {
    std::vector<Parameter> parameters;  ///< with their current values
    std::map<std::string, Clip, std::less<>> clips;
    std::vector<Layer> layers;
};

/// Where a layer stands in its current state.
struct LayerRun {
    int state = 0;
    double time = 0;             ///< seconds into the clip (within one pass for a looping clip)
    bool ended = false;          ///< the clip has played through once
    bool from_inclusive = true;  ///< an event exactly at `time` has not fired yet (a pass just began)
    std::uint64_t entries = 0;   ///< counts state entries, so a step notices a state change under it
};

}  // namespace animation

using namespace animation;

// ---- reading a controller --------------------------------------------------------------------------

namespace {

/// The object a track or event names: "" is the animated object itself.
GameObject* find_target(GameObject& owner, const std::string& path) {
    return path.empty() ? &owner : owner.find_child(path);
}

/// Reading state of one controller. Event actions are read by the scene-data reader of bound actions;
/// their targets resolve at once: 0 is the animated object, {"id": 0, "path": p} a child of it.
class ControllerReader final : public ReadContext {
public:
    explicit ControllerReader(GameObject& owner) : owner_(owner) {}

    // Returns nothing, so a failure is kept until `take_reference_error` collects it. The first
    // error wins: once one is stored, further references are ignored and their `assign` is not
    // called.
    void defer_reference(const json& ref, Assign assign) override {
        if (reference_error_) return;
        const json& id = ref.is_object() ? ref["id"] : ref;
        if (id != 0) {
            reference_error_ = fail("expected 0 (the animated object) or {\"id\": 0, \"path\": child path}");
            return;
        }
        const std::string child = ref.is_object() ? ref.value("path", "") : "";
        GameObject* target = find_target(owner_, child);
        reference_error_ = target ? assign(target) : fail("no child \"" + child + "\"");
    }
    ReadError take_reference_error() { return std::exchange(reference_error_, {}); }
    [[nodiscard]] GameObject& owner() const { return owner_; }

private:
    GameObject& owner_;
    ReadError reference_error_;
};

/// Adds one step to the JSON path for as long as it lives.
class PathStep {
public:
    // Remembers the old length and cuts back to it, so steps must end in reverse order of their
    // creation, as nested scopes do. With the path at "/clips/walk", 11 characters, a "length"
    // step gives "/clips/walk/length" and then restores the 11. An error must be built while its
    // step is alive, because `fail` copies the path at that moment.
    PathStep(ReadContext& ctx, const std::string& step) : ctx_(ctx), size_(ctx.path.size()) {
        ctx.path += "/" + step;
    }
    ~PathStep() { ctx_.path.resize(size_); }
    PathStep(const PathStep&) = delete;
    PathStep& operator=(const PathStep&) = delete;

private:
    ReadContext& ctx_;
    size_t size_;
};

ReadError fail(const ReadContext& ctx, const std::string& message) {
    return (ctx.path.empty() ? "/" : ctx.path) + ": " + message;
}

ReadError expect_members(const json& j, std::initializer_list<std::string_view> allowed, ReadContext& ctx) {
    if (!j.is_object()) return fail(ctx, "expected an object");
    // Unknown names are errors, so a misspelt member is reported with its path instead of being
    // silently ignored.
    for (const auto& item : j.items())
        if (std::find(allowed.begin(), allowed.end(), item.key()) == allowed.end())
            return fail(ctx, "unexpected member \"" + item.key() + "\"");
    return {};
}

/// Reads an optional member; `out` keeps its value when the member is absent.
template <class T>
ReadError read_member(const json& j, const char* key, T& out, ReadContext& ctx) {
    if (!j.contains(key)) return {};
    PathStep step(ctx, key);
    return FieldCodec<T>::read(j[key], out, ctx);
}

template <class T>
ReadError read_required(const json& j, const char* key, T& out, ReadContext& ctx) {
    if (!j.contains(key)) return fail(ctx, std::string("expected a member \"") + key + "\"");
    return read_member(j, key, out, ctx);
}

/// Calls `read(item)` for each item of the array member `key` (absent: none), each under its own path.
template <class Read>
ReadError read_each(const json& j, const char* key, ReadContext& ctx, Read read) {
    if (!j.contains(key)) return {};
    PathStep step(ctx, key);
    const json& list = j[key];
    if (!list.is_array()) return fail(ctx, "expected an array");
    for (size_t i = 0; i < list.size(); ++i) {
        // Gives errors a position such as "/layers/0/states/2", counted from 0. Reading stops at
        // the first item that fails.
        PathStep item(ctx, std::to_string(i));
        if (auto e = read(list[i])) return e;
    }
    return {};
}

ReadError read_parameter(const json& j, Controller& controller, ReadContext& ctx) {
    static const std::map<std::string, ParameterKind, std::less<>> kinds = {
        {"trigger", ParameterKind::trigger},
        {"bool", ParameterKind::boolean},
        {"int", ParameterKind::integer},
        {"float", ParameterKind::number}};
    if (auto e = expect_members(j, {"name", "type", "value"}, ctx)) return e;
    Parameter p;
    std::string type;
    if (auto e = read_required(j, "name", p.name, ctx)) return e;
    if (auto e = read_required(j, "type", type, ctx)) return e;
    const auto kind = kinds.find(type);
    if (kind == kinds.end()) {
        PathStep step(ctx, "type");
        return fail(ctx, "expected \"trigger\", \"bool\", \"int\" or \"float\"");
    }
    p.kind = kind->second;
    // Conditions and the setters find parameters by name and stop at the first match, so a second
    // one of the same name could not be reached.
    for (const Parameter& other : controller.parameters)
        if (other.name == p.name) return fail(ctx, "duplicate parameter \"" + p.name + "\"");
    // Each kind is read through a variable of its own type before it is widened to double. Without
    // a "value" the parameter starts at 0 or false.
    ReadError error;
    if (p.kind == ParameterKind::boolean) {
        bool value = false;
        error = read_member(j, "value", value, ctx);
        p.value = value;
    } else if (p.kind == ParameterKind::integer) {
        int value = 0;
        error = read_member(j, "value", value, ctx);
        p.value = value;
    } else if (p.kind == ParameterKind::number) {
        error = read_member(j, "value", p.value, ctx);
    } else if (j.contains("value")) {
        error = fail(ctx, "a trigger takes no \"value\"");
    }
    controller.parameters.push_back(std::move(p));
    return error;
}

/// A key or event time: 0 or more, within the clip's length when it has one, not before `earliest`.
ReadError read_time(const json& j, float& time, std::optional<float> length, float earliest,
                    ReadContext& ctx) {
    if (auto e = read_required(j, "time", time, ctx)) return e;
    PathStep step(ctx, "time");
    if (time < 0) return fail(ctx, "expected a time of 0 or more");
    if (length && time > *length) return fail(ctx, "expected a time within the clip's length");
    // Equal times are accepted, which allows a sudden change: with two keys at 1.0, the value runs
    // up to the first one and `sample_keys` takes the second from 1.0 on.
    if (time < earliest) return fail(ctx, "expected keys in time order");
    return {};
}

template <class V>
ReadError read_keys(const json& j, const char* key, std::vector<Key<V>>& keys, std::optional<float> length,
                    ReadContext& ctx) {
    return read_each(j, key, ctx, [&](const json& item) -> ReadError {
        if (auto e = expect_members(item, {"time", "value"}, ctx)) return e;
        Key<V> k;
        // Comparing with the key read just before keeps the list sorted, which the binary search
        // in `sample_keys` depends on.
        const float earliest = keys.empty() ? 0 : keys.back().time;
        if (auto e = read_time(item, k.time, length, earliest, ctx)) return e;
        if (auto e = read_required(item, "value", k.value, ctx)) return e;
        keys.push_back(k);
        return {};
    });
}

ReadError read_track(const json& j, Clip& clip, std::optional<float> length, ControllerReader& ctx) {
    if (auto e = expect_members(j, {"path", "position", "rotation", "scale", "active"}, ctx)) return e;
    Track& track = clip.tracks.emplace_back();
    std::string path;
    if (auto e = read_required(j, "path", path, ctx)) return e;
    track.target = find_target(ctx.owner(), path);
    if (!track.target) {
        PathStep step(ctx, "path");
        return fail(ctx, "no child \"" + path + "\"");
    }
    if (auto e = read_keys(j, "position", track.position, length, ctx)) return e;
    if (auto e = read_keys(j, "rotation", track.rotation, length, ctx)) return e;
    if (auto e = read_keys(j, "scale", track.scale, length, ctx)) return e;
    return read_keys(j, "active", track.active, length, ctx);
}

/// Turns an event's "target" path into the reference form of bound actions.
ReadError target_as_reference(json& action, ReadContext& ctx) {
    // Produces the two forms that `defer_reference` accepts. A missing or empty target becomes 0,
    // the animated object; "Arm" becomes {"id": 0, "path": "Arm"}.
    if (!action.contains("target")) {
        action["target"] = 0;
        return {};
    }
    if (!action["target"].is_string()) {
        PathStep step(ctx, "target");
        return fail(ctx, "expected a child path");
    }
    const std::string path = action["target"].get<std::string>();
    action["target"] = path.empty() ? json(0) : json{{"id", 0}, {"path", path}};
    return {};
}

ReadError read_events(const json& j, Clip& clip, std::optional<float> length, ControllerReader& ctx) {
    if (!j.contains("events")) return {};
    PathStep step(ctx, "events");
    const json& list = j["events"];
    if (!list.is_array()) return fail(ctx, "expected an array of events");
    // The actions are gathered into one array and read together, while the times go into
    // `clip.events` in the same order. The two lists are matched by index afterwards, so nothing
    // may reorder either of them before that.
    json actions = json::array();
    for (size_t i = 0; i < list.size(); ++i) {
        PathStep item(ctx, std::to_string(i));
        if (!list[i].is_object()) return fail(ctx, "expected an event {time, target, component, operation}");
        float time = 0;
        // The earliest time is 0 for each event, since events may be listed in any order and are
        // sorted at the end.
        if (auto e = read_time(list[i], time, length, 0, ctx)) return e;
        clip.events.push_back({time, {}});
        json action = list[i];
        action.erase("time");
        if (auto e = target_as_reference(action, ctx)) return e;
        actions.push_back(std::move(action));
    }
    BindableEvent all;
    if (auto e = read_event(actions, all, ctx)) return e;
    // A bad target does not show in the result of `read_event`, because references report their
    // errors through the context. Without this check the clip would be accepted with an action
    // whose target was not found.
    if (auto e = ctx.take_reference_error()) return e;
    for (size_t i = 0; i < clip.events.size(); ++i)
        clip.events[i].action.mutable_actions().push_back(all.actions()[i]);
    // Sorting comes after the pairing by index. It is stable, so events at the same time fire in
    // the order of the document.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    return {};
}

/// The time of the last key or event, for clips that give no length.
float last_time(const Clip& clip) {
    // Looks at the last item of each list only, which needs all of them sorted; `read_clip`
    // therefore calls this after `read_events`. Position keys up to 1.5 and an event at 2 give 2,
    // and a clip with neither keys nor events gives 0.
    float last = 0;
    const auto later = [&](const auto& keys) {
        if (!keys.empty()) last = std::max(last, keys.back().time);
    };
    for (const Track& t : clip.tracks) {
        later(t.position);
        later(t.rotation);
        later(t.scale);
        later(t.active);
    }
    later(clip.events);
    return last;
}

ReadError read_clip(const json& j, Clip& clip, ControllerReader& ctx) {
    if (auto e = expect_members(j, {"length", "tracks", "events"}, ctx)) return e;
    // Stays empty when the document gives no length, and key times then have no upper limit. A
    // length of 0 is a real limit: it allows only times of 0.
    std::optional<float> length;
    if (j.contains("length")) {
        float given = 0;
        if (auto e = read_member(j, "length", given, ctx)) return e;
        PathStep step(ctx, "length");
        if (given < 0) return fail(ctx, "expected a length of 0 or more");
        length = given;
    }
    if (auto e = read_each(j, "tracks", ctx, [&](const json& t) { return read_track(t, clip, length, ctx); }))
        return e;
    if (auto e = read_events(j, clip, length, ctx)) return e;
    clip.length = length ? *length : last_time(clip);
    return {};
}

ReadError read_clips(const json& j, Controller& controller, ControllerReader& ctx) {
    if (!j.contains("clips")) return {};
    PathStep step(ctx, "clips");
    if (!j["clips"].is_object()) return fail(ctx, "expected an object of clips by name");
    for (const auto& item : j["clips"].items()) {
        PathStep clip_step(ctx, item.key());
        if (auto e = read_clip(item.value(), controller.clips[item.key()], ctx)) return e;
    }
    return {};
}

ReadError read_state(const json& j, const Controller& controller, Layer& layer, ReadContext& ctx) {
    if (auto e = expect_members(j, {"name", "clip", "speed", "loop"}, ctx)) return e;
    State& state = layer.states.emplace_back();
    if (auto e = read_required(j, "name", state.name, ctx)) return e;
    // The new state is already the last in the list, so the loop stops one short of it to avoid
    // comparing it with itself.
    for (size_t i = 0; i + 1 < layer.states.size(); ++i)
        if (layer.states[i].name == state.name) return fail(ctx, "duplicate state \"" + state.name + "\"");
    std::string clip;
    if (auto e = read_member(j, "clip", clip, ctx)) return e;
    // A state without a "clip" keeps its null pointer, which is allowed, while a name that matches
    // no clip is an error.
    if (j.contains("clip")) {
        const auto found = controller.clips.find(clip);
        PathStep step(ctx, "clip");
        if (found == controller.clips.end()) return fail(ctx, "unknown clip \"" + clip + "\"");
        state.clip = &found->second;
    }
    if (auto e = read_member(j, "speed", state.speed, ctx)) return e;
    // `advance` only looks forward for events, so time must not run backwards. A speed of 0 is
    // accepted and holds the clip at its start; unless its length is 0, it does not end.
    if (state.speed < 0) {
        PathStep step(ctx, "speed");
        return fail(ctx, "expected a speed of 0 or more");
    }
    return read_member(j, "loop", state.loop, ctx);
}

/// Index of the state named by member `key`; "*" (any state) only when `any_allowed`.
ReadError read_state_name(const json& j, const char* key, const Layer& layer, bool any_allowed, int& out,
                          ReadContext& ctx) {
    std::string name;
    if (auto e = read_required(j, key, name, ctx)) return e;
    // With `any_allowed` false, "*" is looked up like any other name, so a transition cannot lead
    // to it and a layer cannot start in it.
    if (any_allowed && name == "*") {
        out = any_state;
        return {};
    }
    for (size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == name) {
            out = static_cast<int>(i);
            return {};
        }
    PathStep step(ctx, key);
    return fail(ctx, "unknown state \"" + name + "\"");
}

ReadError read_condition(const json& j, const Controller& controller, Transition& transition,
                         ReadContext& ctx) {
    static const std::pair<const char*, Compare> compares[] = {{"equals", Compare::equals},
                                                               {"notEquals", Compare::not_equals},
                                                               {"greater", Compare::greater},
                                                               {"less", Compare::less}};
    if (auto e = expect_members(j, {"parameter", "equals", "notEquals", "greater", "less"}, ctx)) return e;
    std::string name;
    if (auto e = read_required(j, "parameter", name, ctx)) return e;
    const auto& params = controller.parameters;
    const auto p =
        std::find_if(params.begin(), params.end(), [&](const Parameter& x) { return x.name == name; });
    if (p == params.end()) {
        PathStep step(ctx, "parameter");
        return fail(ctx, "unknown parameter \"" + name + "\"");
    }
    // Stored as an index, not a pointer, so that the condition refers to whatever value the
    // parameter has when it is tested.
    Condition c{static_cast<size_t>(p - params.begin()), Compare::set, 0};
    // Remains null when no comparison is given, which leaves `Compare::set`, the form for
    // triggers. A second comparison in the same condition is an error, so a range such as 1 to 5
    // takes two conditions.
    const char* op = nullptr;
    for (const auto& [key, compare] : compares) {
        if (!j.contains(key)) continue;
        if (op) return fail(ctx, "expected one comparison");
        op = key;
        c.compare = compare;
    }
    // Triggers take no comparison, bools only "equals", ints any of the four, and floats only
    // "greater" or "less". Once this has passed, `op` is known to be set for bools and ints, which
    // the reads below rely on.
    const bool fits = p->kind == ParameterKind::trigger   ? c.compare == Compare::set
                      : p->kind == ParameterKind::boolean ? c.compare == Compare::equals
                      : p->kind == ParameterKind::integer
                          ? c.compare != Compare::set
                          : c.compare == Compare::greater || c.compare == Compare::less;
    if (!fits)
        return fail(ctx, "parameter \"" + name + "\" takes " +
                             (p->kind == ParameterKind::trigger   ? "no comparison"
                              : p->kind == ParameterKind::boolean ? "\"equals\""
                              : p->kind == ParameterKind::integer
                                  ? "\"equals\", \"notEquals\", \"greater\" or \"less\""
                                  : "\"greater\" or \"less\""));
    ReadError error;
    if (p->kind == ParameterKind::boolean) {
        bool value = false;
        error = read_member(j, op, value, ctx);
        c.value = value;
    } else if (p->kind == ParameterKind::integer) {
        int value = 0;
        error = read_member(j, op, value, ctx);
        c.value = value;
    } else if (op) {
        error = read_member(j, op, c.value, ctx);
    }
    transition.conditions.push_back(c);
    return error;
}

ReadError read_transition(const json& j, const Controller& controller, Layer& layer, ReadContext& ctx) {
    if (auto e = expect_members(j, {"from", "to", "onEnd", "conditions"}, ctx)) return e;
    Transition& t = layer.transitions.emplace_back();
    if (auto e = read_state_name(j, "from", layer, true, t.from, ctx)) return e;
    if (auto e = read_state_name(j, "to", layer, false, t.to, ctx)) return e;
    if (auto e = read_member(j, "onEnd", t.on_end, ctx)) return e;
    if (auto e = read_each(j, "conditions", ctx,
                           [&](const json& c) { return read_condition(c, controller, t, ctx); }))
        return e;
    // A transition with neither would hold at every step and leave its state straight away.
    if (!t.on_end && t.conditions.empty()) return fail(ctx, "expected \"onEnd\" or a condition");
    return {};
}

ReadError read_layer(const json& j, Controller& controller, ReadContext& ctx) {
    if (auto e = expect_members(j, {"name", "default", "states", "transitions"}, ctx)) return e;
    Layer& layer = controller.layers.emplace_back();
    if (auto e = read_member(j, "name", layer.name, ctx)) return e;
    // States come before the default and the transitions, because both name states that must
    // already be in the list.
    if (auto e =
            read_each(j, "states", ctx, [&](const json& s) { return read_state(s, controller, layer, ctx); }))
        return e;
    if (layer.states.empty()) return fail(ctx, "expected at least one state");
    if (j.contains("default"))
        if (auto e = read_state_name(j, "default", layer, false, layer.default_state, ctx)) return e;
    if (auto e = read_each(j, "transitions", ctx,
                           [&](const json& t) { return read_transition(t, controller, layer, ctx); }))
        return e;
    // `take_transition` takes the first match, so this gives transitions from any state priority
    // over those from a particular one. Within each group the order of the document decides.
    std::stable_partition(layer.transitions.begin(), layer.transitions.end(),
                          [](const Transition& t) { return t.from == any_state; });
    return {};
}

ReadError read_controller(const json& doc, Controller& controller, ControllerReader& ctx) {
    // The reading order matters: states look up clips and conditions look up parameters, so both
    // have to be complete before the layers.
    if (auto e = expect_members(doc, {"parameters", "clips", "layers"}, ctx)) return e;
    if (auto e = read_each(doc, "parameters", ctx,
                           [&](const json& p) { return read_parameter(p, controller, ctx); }))
        return e;
    if (auto e = read_clips(doc, controller, ctx)) return e;
    if (auto e = read_each(doc, "layers", ctx, [&](const json& l) { return read_layer(l, controller, ctx); }))
        return e;
    if (controller.layers.empty()) return fail(ctx, "expected at least one layer");
    return {};
}

// ---- playing -----------------------------------------------------------------------------------------

/// The value of keys at time `t`: held before the first and after the last key, interpolated between
/// (bools hold until the next key). `t` is the clip's own double time: rounded to a float it could reach a
/// key a frame before the events at that time fire.
template <class V>
V sample_keys(const std::vector<Key<V>>& keys, double t) {
    // Finds the first key strictly later than `t`; `keys` must not be empty. With 10 at time 1 and
    // 20 at time 3, `t` = 1.5 gives u = 0.25 and the value 12.5. The divisor is above 0, since one
    // key lies at or before `t` and the other after it, even where keys share a time.
    const auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                        [](double time, const Key<V>& k) { return time < k.time; });
    if (after == keys.begin()) return keys.front().value;
    const Key<V>& before = *(after - 1);
    if constexpr (std::is_same_v<V, bool>) {
        return before.value;
    } else {
        if (after == keys.end()) return before.value;
        const auto u = static_cast<float>((t - before.time) / (after->time - before.time));
        return before.value * (1 - u) + after->value * u;
    }
}

void apply_track(const Track& track, double t) {
    GameObject* g = track.target.get();
    if (!g) return;
    Transform& transform = g->transform();
    if (!track.position.empty()) transform.local_position = sample_keys(track.position, t);
    // The angles are interpolated one by one and only then turned into a quaternion, so a turn
    // follows the numbers in the keys and not the shortest arc between the two poses.
    if (!track.rotation.empty()) transform.local_rotation = quat_from_euler(sample_keys(track.rotation, t));
    if (!track.scale.empty()) transform.local_scale = sample_keys(track.scale, t);
    if (!track.active.empty()) g->set_active(sample_keys(track.active, t));
}

// The count goes up even when the same state is entered again, which lets `step_layer` notice a
// restart that the state index alone would not show.
void enter(LayerRun& run, int state) {
    run = LayerRun{state, 0, false, true, run.entries + 1};
}

/// Moves a layer's clock by `seconds` of its state and lists the events passed, each once per pass: a
/// pass takes the events after where it starts (or at it, when the pass has just begun) up to where it ends.
std::vector<const ClipEvent*> advance(LayerRun& run, const State& state, double seconds) {
    constexpr int max_passes_per_step = 100;  // a looping clip far shorter than a frame skips the rest
    const Clip* clip = state.clip;
    const double length = clip ? clip->length : 0;
    std::vector<const ClipEvent*> passed;
    // Collects the events after the current time up to and including `end`. Steps from 0.4 to 0.6
    // and on to 0.8 fire an event at 0.6 in the first one only. A pass that has just begun
    // includes its start as well, or an event at time 0 would not fire at all.
    const auto pass = [&](double end) {
        if (clip)
            for (const ClipEvent& e : clip->events)
                if ((run.from_inclusive ? e.time >= run.time : e.time > run.time) && e.time <= end)
                    passed.push_back(&e);
        run.from_inclusive = false;
    };
    double to = run.time + seconds * state.speed;
    if (state.loop && length > 0) {
        // With length 1, a step from 0.9 to 1.2 first takes the events up to 1, then restarts at 0
        // with 0.2 left for the final pass below. Events at 0 and at 1 both fire in that step.
        for (int passes = 0; to >= length; ++passes) {
            // A clip of 0.5 seconds stepped by 60 would need 120 passes. After 100 of them the
            // remaining 10 seconds are reduced to their place within one pass, here 0, and the
            // events of the skipped passes do not fire.
            if (passes == max_passes_per_step) {
                to = std::fmod(to, length);
                break;
            }
            pass(length);
            to -= length;
            run.time = 0;
            run.from_inclusive = true;
            run.ended = true;
        }
    } else {
        // Time stops at the end, so the last pose is held and an event there fires once: later
        // steps cover no new time. Looping clips of length 0 also come here, as do states without
        // a clip, whose length counts as 0 and which end on their first step.
        to = std::min(to, length);
        run.ended = run.ended || to >= length;
    }
    pass(to);
    run.time = to;
    return passed;
}

bool holds(const Condition& c, const std::vector<Parameter>& parameters) {
    const double value = parameters[c.parameter].value;
    switch (c.compare) {
        case Compare::set:
            return value != 0;
        case Compare::equals:
            return value == c.value;
        case Compare::not_equals:
            return value != c.value;
        case Compare::greater:
            return value > c.value;
        case Compare::less:
            return value < c.value;
    }
    return false;
}

}  // namespace

// ---- the component -------------------------------------------------------------------------------------

Animator::Animator() = default;
Animator::~Animator() = default;

// The cast chooses the overload of `play` that takes only a name; there is another with a layer,
// and the bare member name would be ambiguous.
void Animator::describe(Describer<Animator>& d) {
    d.field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .field("realTime", &Animator::realTime)
        .field("physics", &Animator::physics)
        .operation("SetTrigger", &Animator::set_trigger)
        .operation("ResetTrigger", &Animator::reset_trigger)
        .operation("SetSpeed", &Animator::set_speed)
        .operation("Play", static_cast<void (Animator::*)(const std::string&)>(&Animator::play));
}

bool Animator::has_controller() {
    if (load_tried_) return controller_ != nullptr;
    // Set before anything can fail, so a missing or faulty controller is logged once and not read
    // again on each frame. It also means that changing `controller` after the first use has no
    // effect.
    load_tried_ = true;
    if (controller.empty()) return false;
    std::string label, error;
    const auto doc = engine().scenes().read_document("animations/" + controller, label, error);
    if (!doc) {
        // An empty label is taken to mean that no document was found; otherwise `error` holds the
        // reason.
        log::error(label.empty() ? "animation controller \"" + controller + "\" not found" : error);
        return false;
    }
    auto read = std::make_unique<Controller>();
    ControllerReader reader(game_object());
    if (auto why = read_controller(*doc, *read, reader)) {
        log::error(label + ": " + *why);
        return false;
    }
    // Moving the unique pointer leaves the `Controller` itself in place, so the clip pointers
    // inside its states remain valid. Being assigned only here, `controller_` is null after any
    // failed read.
    controller_ = std::move(read);
    layers_.resize(controller_->layers.size());
    for (size_t i = 0; i < layers_.size(); ++i) enter(layers_[i], controller_->layers[i].default_state);
    return true;
}

void Animator::on_enable() {
    if (!has_controller()) return;
    // Shows the current pose without moving time or firing events, and a layer carries on from
    // where it stood. A track can switch this very object off, hence the check before each layer.
    for (size_t i = 0; i < layers_.size() && active_and_enabled(); ++i) sample(i);
}

void Animator::update() {
    // `physics` decides which of the two updates steps the layers, so they do not advance twice in
    // one frame. `realTime` has an effect only here, not in `fixed_update`.
    if (physics) return;
    const Time& time = engine().time();
    step_layers(realTime ? time.real_delta() : time.delta());
}

void Animator::fixed_update() {
    if (physics) step_layers(engine().time().delta());
}

void Animator::step_layers(double seconds) {
    if (!has_controller()) return;
    // A negative speed counts as 0. The layers are still stepped then, so an event at the start of
    // a state can fire and transitions are still taken while time stands still.
    seconds *= std::max(0.0f, speed);
    for (size_t i = 0; i < layers_.size() && active_and_enabled(); ++i) step_layer(i, seconds);
}

void Animator::step_layer(size_t index, double seconds) {
    LayerRun& run = layers_[index];
    // The entry count is compared rather than the state, because an event may play the state that
    // is already running, and that restart must also end this step.
    const std::uint64_t entry = run.entries;
    const auto passed = advance(run, controller_->layers[index].states[run.state], seconds);
    // The pose is written before the events run, so game code called from them sees the objects
    // where this step puts them.
    sample(index);
    // Events run game code, which may hide or disable this animator or play another state.
    const auto undisturbed = [&] { return active_and_enabled() && run.entries == entry; };
    for (const ClipEvent* event : passed) {
        // Checked before each event: once one of them changes the state or disables the animator,
        // the rest of the old state's events are dropped.
        if (!undisturbed()) return;
        event->action.invoke();
    }
    // Sampling again shows the first pose of the new state in the same step instead of one step
    // late. Its events at time 0 wait for the next step, when `advance` finds the pass freshly
    // begun.
    if (undisturbed() && take_transition(index)) sample(index);
}

void Animator::sample(size_t index) {
    const LayerRun& run = layers_[index];
    const State& state = controller_->layers[index].states[run.state];
    // A state without a clip writes nothing, so the objects keep the pose they last had.
    if (!state.clip) return;
    for (const Track& track : state.clip->tracks) apply_track(track, run.time);
}

bool Animator::take_transition(size_t index) {
    LayerRun& run = layers_[index];
    auto& parameters = controller_->parameters;
    for (const Transition& t : controller_->layers[index].transitions) {
        // A transition from any state is skipped when its target is already running; otherwise a
        // condition that stays true would restart that state at every step. A transition that
        // names the same state as both source and target is allowed and does restart it.
        if (t.from == any_state ? t.to == run.state : t.from != run.state) continue;
        if (t.on_end && !run.ended) continue;
        // With no conditions this is true, so an `on_end` transition without any fires as soon as
        // the clip has ended.
        if (!std::all_of(t.conditions.begin(), t.conditions.end(),
                         [&](const Condition& c) { return holds(c, parameters); }))
            continue;
        // Triggers are cleared only when their transition is taken. One that was tested while
        // another condition failed stays set for a later step, and one cleared here is no longer
        // seen by the layers after this one.
        for (const Condition& c : t.conditions)
            if (parameters[c.parameter].kind == ParameterKind::trigger) parameters[c.parameter].value = 0;
        enter(run, t.to);
        return true;
    }
    return false;
}

// Only resets the layer's run; the new pose is written at the next step. Naming the current state
// restarts it from 0. An unknown layer or state is logged and leaves the layer as it was.
void Animator::play(const std::string& state, int layer) {
    if (!has_controller()) return;
    const auto refuse = [&](const std::string& why) {
        log::error("Animator " + game_object().path() + ": " + why + " in controller \"" + controller + "\"");
    };
    if (layer < 0 || layer >= static_cast<int>(layers_.size()))
        return refuse("no layer " + std::to_string(layer));
    const auto& states = controller_->layers[layer].states;
    const auto found =
        std::find_if(states.begin(), states.end(), [&](const State& s) { return s.name == state; });
    if (found == states.end()) return refuse("no state \"" + state + "\" on layer " + std::to_string(layer));
    enter(layers_[layer], static_cast<int>(found - states.begin()));
}

std::string Animator::current_state(int layer) {
    if (!has_controller() || layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    return controller_->layers[layer].states[layers_[layer].state].name;
}

Parameter* Animator::parameter(const std::string& name, ParameterKind kind) {
    if (!has_controller()) return nullptr;
    for (Parameter& p : controller_->parameters)
        if (p.name == name) return p.kind == kind ? &p : nullptr;
    return nullptr;
}

void Animator::set_trigger(const std::string& name) {
    // Stays set until a transition that tests it is taken or `reset_trigger` clears it, so it may
    // be set before the state that waits for it is reached. Setting it twice before then counts as
    // once.
    if (Parameter* p = parameter(name, ParameterKind::trigger)) p->value = 1;
}

void Animator::reset_trigger(const std::string& name) {
    if (Parameter* p = parameter(name, ParameterKind::trigger)) p->value = 0;
}

void Animator::set_bool(const std::string& name, bool value) {
    if (Parameter* p = parameter(name, ParameterKind::boolean)) p->value = value;
}

void Animator::set_integer(const std::string& name, int value) {
    if (Parameter* p = parameter(name, ParameterKind::integer)) p->value = value;
}

void Animator::set_float(const std::string& name, float value) {
    if (Parameter* p = parameter(name, ParameterKind::number)) p->value = value;
}

bool Animator::get_bool(const std::string& name) {
    const Parameter* p = parameter(name, ParameterKind::boolean);
    return p && p->value != 0;
}

int Animator::get_integer(const std::string& name) {
    const Parameter* p = parameter(name, ParameterKind::integer);
    return p ? static_cast<int>(p->value) : 0;
}

float Animator::get_float(const std::string& name) {
    const Parameter* p = parameter(name, ParameterKind::number);
    // Values from `set_float` come back unchanged, as a double holds any float exactly; an initial
    // value read from the document is rounded to float here.
    return p ? static_cast<float>(p->value) : 0;
}

// Unlike `get_integer`, this tells a parameter whose value is 0 from one that is missing, is of
// another kind or has no controller behind it.
std::optional<int> Animator::find_integer(const std::string& name) {
    const Parameter* p = parameter(name, ParameterKind::integer);
    return p ? std::optional<int>(static_cast<int>(p->value)) : std::nullopt;
}

std::optional<float> Animator::find_float(const std::string& name) {
    const Parameter* p = parameter(name, ParameterKind::number);
    return p ? std::optional<float>(static_cast<float>(p->value)) : std::nullopt;
}

}  // namespace skyramp
