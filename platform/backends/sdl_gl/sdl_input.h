#pragma once
// SDL events to the engine's raw input events.

#include <map>
#include <optional>

#include <SDL2/SDL.h>

#include "platform/core/input_events.h"

namespace skyramp::sdl {

class InputTranslator {
public:
    InputTranslator() = default;
    InputTranslator(const InputTranslator&) = delete;
    InputTranslator& operator=(const InputTranslator&) = delete;
    ~InputTranslator();

    /// The engine event for `event`, if it means one. `window` converts positions to drawable pixels;
    /// `pointer_free` is false while a developer overlay holds the mouse.
    std::optional<InputEvent> translate(const SDL_Event& event, SDL_Window* window, bool pointer_free);

private:
    std::optional<InputEvent> mouse(const SDL_Event& event, SDL_Window* window, bool pointer_free);
    std::optional<InputEvent> touch(const SDL_Event& event, SDL_Window* window);
    std::optional<InputEvent> controller(const SDL_Event& event);
    int finger_id(SDL_FingerID finger, bool release);

    bool mouse_down_ = false;  // a press reached the game, so its drags and release go there too
    std::map<SDL_FingerID, int> fingers_;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
};

}  // namespace skyramp::sdl
