/*
 * Key state lives in a lasting held set plus two edge sets that cover one frame. Backends fill
 * them, the game queries them, and end_frame must come after those reads because it empties the
 * edges. An axis value is summed afresh at each query.
 */
#include "platform/core/input.h"

#include <algorithm>

namespace skyramp {

void Input::key_down(std::string_view key) {
    // Key repeat while held fails the insert, so it adds no second press.
    if (held_.emplace(key).second) pressed_.emplace(key);
}

void Input::key_up(std::string_view key) {
    if (auto it = held_.find(key); it != held_.end()) {
        held_.erase(it);
        released_.emplace(key);
    }
}

bool Input::key_held(std::string_view key) const {
    return held_.contains(key);
}
bool Input::key_pressed(std::string_view key) const {
    return pressed_.contains(key);
}
bool Input::key_released(std::string_view key) const {
    return released_.contains(key);
}

void Input::bind_axis(std::string name, std::vector<std::string> negative_keys,
                      std::vector<std::string> positive_keys) {
    // Rebinding an existing axis replaces its keys but keeps its sources.
    Axis& a = axes_[std::move(name)];
    a.negative = std::move(negative_keys);
    a.positive = std::move(positive_keys);
}

float Input::axis(std::string_view name) const {
    auto it = axes_.find(name);
    if (it == axes_.end()) return 0;
    const Axis& a = it->second;
    float v = 0;
    for (auto& k : a.positive)
        if (key_held(k)) v += 1;
    for (auto& k : a.negative)
        if (key_held(k)) v -= 1;
    for (auto& [source, value] : a.sources) v += value;
    // One positive key plus a source at 0.5 sums to 1.5 and returns 1.
    return std::clamp(v, -1.0f, 1.0f);
}

void Input::set_axis_source(std::string_view axis, std::string_view source, float value) {
    auto it = axes_.find(axis);
    if (it == axes_.end()) it = axes_.emplace(std::string(axis), Axis{}).first;
    it->second.sources[std::string(source)] = value;
}

void Input::reset_axis(std::string_view axis) {
    if (auto it = axes_.find(axis); it != axes_.end())
        for (auto& [source, value] : it->second.sources) value = 0;
}

void Input::end_frame() {
    pressed_.clear();
    released_.clear();
    pointer_events_.clear();
}

}  // namespace skyramp
