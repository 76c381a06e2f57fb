#pragma once
// Raw input as a window backend reports it, before the engine's Input turns it into keys and axes.

#include <string>

#include <glm/glm.hpp>

#include "platform/core/input.h"

namespace skyramp {

struct InputEvent {
    enum class Type {
        key_down,  ///< `name` is the key: "Escape", "Return", "Space", "W", "Up", "F1", ...
        key_up,
        pointer,       ///< `pointer`: mouse (id 0, left button) or touch (ids from 1)
        gamepad_axis,  ///< `name` "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"
        gamepad_down,  ///< `name` "a", "b", "x", "y", "start", "back", "dpup", "leftshoulder", ...
        gamepad_up,
        window_resized,  ///< `size`
        quit,            ///< the window was closed
    };
    Type type = Type::quit;
    std::string name;
    PointerEvent pointer;
    float value = 0;        ///< gamepad axis: sticks -1..1, triggers 0..1
    glm::ivec2 size{0, 0};  ///< new drawable size in pixels
};

}  // namespace skyramp
