/*
 * Translates SDL events into engine input events, one at a time, and drops those that mean nothing
 * to the engine. translate handles quit, resize and keys itself and passes the rest to mouse,
 * touch or controller. Mouse and fingers become the same pointer events, in drawable pixels and
 * told apart by id. The translator remembers the accepted mouse press, the fingers that are down
 * and the open controllers, so events have to arrive in SDL's order.
 */
#include "platform/backends/sdl_gl/sdl_input.h"

#include <algorithm>

namespace skyramp::sdl {

namespace {

// Drawable pixels per window unit on each axis: a window 800 units wide with 1600 pixels gives 2.
// A zero-sized axis gives 1 instead of dividing by zero.
glm::vec2 drawable_scale(SDL_Window* window) {
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    return {w > 0 ? static_cast<float>(dw) / w : 1.0f, h > 0 ? static_cast<float>(dh) / h : 1.0f};
}

glm::ivec2 drawable_size(SDL_Window* window) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {w, h};
}

InputEvent pointer_event(int id, PointerPhase phase, glm::vec2 position) {
    InputEvent e;
    e.type = InputEvent::Type::pointer;
    e.pointer = {id, phase, position};
    return e;
}

// SDL's name lookups can return null, which a std::string must not be assigned, so null becomes an
// empty name.
InputEvent named(InputEvent::Type type, const char* name) {
    InputEvent e;
    e.type = type;
    e.name = name ? name : "";
    return e;
}

}  // namespace

InputTranslator::~InputTranslator() {
    for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
}

// Returns at most one engine event for an SDL event. Types without a case go to controller, which
// returns nothing for those it does not know either.
std::optional<InputEvent> InputTranslator::translate(const SDL_Event& event, SDL_Window* window,
                                                     bool pointer_free) {
    switch (event.type) {
        case SDL_QUIT:
            return named(InputEvent::Type::quit, "");
        case SDL_WINDOWEVENT:
            // SDL sends this one whether the user or the program changed the size, while
            // SDL_WINDOWEVENT_RESIZED leaves out changes made by the program.
            if (event.window.event != SDL_WINDOWEVENT_SIZE_CHANGED) return std::nullopt;
            {
                InputEvent e;
                e.type = InputEvent::Type::window_resized;
                e.size = drawable_size(window);
                return e;
            }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Held keys repeat; the engine tracks holding itself.
            if (event.key.repeat) return std::nullopt;
            // The keypad's Enter pages instructions like Return.
            return named(
                event.type == SDL_KEYDOWN ? InputEvent::Type::key_down : InputEvent::Type::key_up,
                SDL_GetKeyName(event.key.keysym.sym == SDLK_KP_ENTER ? SDLK_RETURN : event.key.keysym.sym));
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            return mouse(event, window, pointer_free);
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            return touch(event, window);
        default:
            return controller(event);
    }
}

// Follows the left button as pointer 0. Reading `which` through event.button also works for motion
// events, because SDL lays out both structs alike up to that field.
std::optional<InputEvent> InputTranslator::mouse(const SDL_Event& event, SDL_Window* window,
                                                 bool pointer_free) {
    // SDL also reports touches as mouse events; the finger events carry them already.
    if (event.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
    const glm::vec2 scale = drawable_scale(window);
    if (event.type == SDL_MOUSEMOTION) {
        // Motion counts only as a drag, so hovering produces no events.
        if (!mouse_down_) return std::nullopt;
        return pointer_event(0, PointerPhase::drag, glm::vec2(event.motion.x, event.motion.y) * scale);
    }
    if (event.button.button != SDL_BUTTON_LEFT) return std::nullopt;
    const glm::vec2 at = glm::vec2(event.button.x, event.button.y) * scale;
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        // Refusing the press leaves mouse_down_ false, so the drags and the release that follow
        // are dropped as well.
        if (!pointer_free) return std::nullopt;
        mouse_down_ = true;
        return pointer_event(0, PointerPhase::press, at);
    }
    // pointer_free is not asked here: a press the game has seen gets its release even if the
    // overlay has since taken the mouse.
    if (!mouse_down_) return std::nullopt;
    mouse_down_ = false;
    return pointer_event(0, PointerPhase::release, at);
}

// Maps SDL's finger ids to small pointer ids that stay fixed while the finger is down. With 1, 2
// and 3 in use, lifting 2 frees it and the next finger gets 2.
int InputTranslator::finger_id(SDL_FingerID finger, bool release) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) {
        // The smallest id no finger on the screen uses, from 1 (0 is the mouse).
        int id = 1;
        while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; }))
            ++id;
        it = fingers_.emplace(finger, id).first;
    }
    // Copied first because erasing invalidates the iterator.
    const int id = it->second;
    if (release) fingers_.erase(it);
    return id;
}

std::optional<InputEvent> InputTranslator::touch(const SDL_Event& event, SDL_Window* window) {
    // SDL gives finger positions as fractions of the window, so 0.5, 0.25 on 1600 by 900 pixels
    // becomes 800, 225.
    const glm::vec2 at = glm::vec2(event.tfinger.x, event.tfinger.y) * glm::vec2(drawable_size(window));
    const bool down = event.type == SDL_FINGERDOWN, up = event.type == SDL_FINGERUP;
    // Without this check a move or release of an unknown finger would be given a new id and reach
    // the game without a press.
    if (!down && !fingers_.contains(event.tfinger.fingerId)) return std::nullopt;
    const PointerPhase phase = down ? PointerPhase::press : up ? PointerPhase::release : PointerPhase::drag;
    return pointer_event(finger_id(event.tfinger.fingerId, up), phase, at);
}

// Opens and closes controllers as they come and go, and turns their axes and buttons into named
// events. The events do not say which controller sent them.
std::optional<InputEvent> InputTranslator::controller(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // SDL reports axes and buttons only for opened controllers. Here `which` is a device
            // index, but on removal it is an instance id, so the map is keyed by instance id.
            if (SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which)) {
                controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
            }
            return std::nullopt;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (const auto it = controllers_.find(event.cdevice.which); it != controllers_.end()) {
                SDL_GameControllerClose(it->second);
                controllers_.erase(it);
            }
            return std::nullopt;
        case SDL_CONTROLLERAXISMOTION: {
            InputEvent e = named(
                InputEvent::Type::gamepad_axis,
                SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(event.caxis.axis)));
            // The raw range is -32768 to 32767, so the lowest value divides to just under -1 and
            // the clamp brings it back.
            e.value = std::clamp(static_cast<float>(event.caxis.value) / 32767.0f, -1.0f, 1.0f);
            return e;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            return named(event.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::Type::gamepad_down
                                                                : InputEvent::Type::gamepad_up,
                         SDL_GameControllerGetStringForButton(
                             static_cast<SDL_GameControllerButton>(event.cbutton.button)));
        default:
            return std::nullopt;
    }
}

}  // namespace skyramp::sdl
