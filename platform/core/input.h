#pragma once
// Keys, named axes, on-screen buttons and pointers, read by the game once per frame.
// Backends feed raw events; the harness feeds the same calls.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace skyramp {

enum class PointerPhase { press, drag, release };

struct PointerEvent {
    int id = 0;  ///< 0 is the mouse; touches count from 1
    PointerPhase phase = PointerPhase::press;
    Vec2 position;  ///< screen pixels, origin at the top left
};

/// Key names the game asks for.
namespace keys {
inline constexpr std::string_view next_page = "Return";  ///< pages instructions (keypad Enter too)
}  // namespace keys

class Input {
public:
    // Keys by name: "Escape" (the back key), "Return", "Space", "W", "Up", ...
    void key_down(std::string_view key);
    void key_up(std::string_view key);
    [[nodiscard]] bool key_held(std::string_view key) const;
    /// True in the frame in which the key went down.
    [[nodiscard]] bool key_pressed(std::string_view key) const;
    [[nodiscard]] bool key_released(std::string_view key) const;

    /// Named axes in -1..1: the sum of their keys and their on-screen sources, clamped.
    void bind_axis(std::string name, std::vector<std::string> negative_keys,
                   std::vector<std::string> positive_keys);
    [[nodiscard]] float axis(std::string_view name) const;
    /// An on-screen control or gamepad feeding an axis; 0 is neutral.
    void set_axis_source(std::string_view axis, std::string_view source, float value);
    /// Sets every source of an axis back to neutral.
    void reset_axis(std::string_view axis);

    /// Pointer events of this frame, in order.
    void push_pointer(const PointerEvent& e) { pointer_events_.push_back(e); }
    [[nodiscard]] const std::vector<PointerEvent>& pointer_events() const { return pointer_events_; }

    /// Device acceleration in g (x right, y up, z toward the player); emulated on desktop.
    Vec3 acceleration{0, -1, 0};

    /// Ends a frame: pressed/released edges and pointer events are cleared.
    void end_frame();

private:
    struct Axis {
        std::vector<std::string> negative, positive;
        std::map<std::string, float, std::less<>> sources;
    };
    std::set<std::string, std::less<>> held_, pressed_, released_;
    std::map<std::string, Axis, std::less<>> axes_;
    std::vector<PointerEvent> pointer_events_;
};

}  // namespace skyramp
