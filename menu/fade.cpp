/*
 * Puts the overlay at a fixed black and lets the engine's tweens move its alpha to the other end.
 */
#include "menu/fade.h"

#include "platform/core/component.h"
#include "platform/anim/tween.h"
#include "platform/ui/ui_elements.h"

namespace skyramp::fade {

namespace {

void fade_from(Component& owner, const Ref<Image>& screen, float from, float to) {
    Image* image = screen.get();
    if (!image) return;
    image->color = Color{0, 0, 0, from};
    owner.engine().tweens().fade_to(*image, to, fade_seconds);
}

}  // namespace

void to_black(Component& owner, const Ref<Image>& screen) {
    fade_from(owner, screen, 0, 1);
}

void from_black(Component& owner, const Ref<Image>& screen) {
    fade_from(owner, screen, 1, 0);
}

void to_black_and_back(Component& owner, const Ref<Image>& screen) {
    to_black(owner, screen);
    // The lambda copies `screen` because the caller's reference may no longer exist when the call
    // runs two seconds later.
    owner.invoke([&owner, screen] { from_black(owner, screen); }, clear_after_seconds);
}

}  // namespace skyramp::fade
