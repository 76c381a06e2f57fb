/*
 * Each command records the authored look once, then hands the tween system a scale tween and, with
 * `fade` set, one alpha tween per recorded graphic. Nothing here steps the motion: `open_` flips
 * at once and the tweens catch up. A duration of 0 writes a look immediately, which is how the
 * closed look is set without motion.
 */
#include "platform/anim/ui_open_close.h"

#include "platform/anim/tween.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

void UiOpenClose::describe(Describer<UiOpenClose>& d) {
    d.field("duration", &UiOpenClose::duration)
        .field("scaleFrom", &UiOpenClose::scaleFrom)
        .field("fade", &UiOpenClose::fade)
        .field("realTime", &UiOpenClose::realTime)
        .field("startOpen", &UiOpenClose::startOpen)
        .field("openOnShow", &UiOpenClose::openOnShow)
        .operation("Toggle", &UiOpenClose::toggle)
        .operation("Open", &UiOpenClose::open)
        .operation("Close", &UiOpenClose::close);
}

void UiOpenClose::toggle() {
    // Must come before `open_` is read: the first call sets `open_` from `startOpen`, so with
    // `startOpen` set a first toggle has to close.
    take_open_look();
    play(!open_, duration);
}

void UiOpenClose::open() {
    take_open_look();
    play(true, duration);
}

void UiOpenClose::close() {
    take_open_look();
    play(false, duration);
}

void UiOpenClose::on_enable() {
    if (!openOnShow) return;
    // Snaps to the closed look, so the opening below starts there and not from wherever the panel
    // was left.
    play(false, 0);
    play(true, duration);
}

void UiOpenClose::take_open_look() {
    // A second capture could record a closed or half-played scale and alpha as the open look.
    if (prepared_) return;
    prepared_ = true;
    open_scale_ = transform().local_scale;
    for (Image* image : game_object().get_components_in_children<Image>())
        images_.push_back({image, image->color.a});
    for (Text* text : game_object().get_components_in_children<Text>())
        texts_.push_back({text, text->color.a});
    open_ = true;
    if (!startOpen) play(false, 0);
}

void UiOpenClose::play(bool opening, double seconds) {
    open_ = opening;
    engine().tweens().scale_to(game_object(), opening ? open_scale_ : open_scale_ * scaleFrom, seconds,
                               tween_options());
    if (!fade) return;
    fade_all(images_, opening, seconds);
    fade_all(texts_, opening, seconds);
}

template <class G>
void UiOpenClose::fade_all(const std::vector<Faded<G>>& graphics, bool opening, double seconds) {
    for (const auto& [graphic, alpha] : graphics)
        if (G* g = graphic.get())
            engine().tweens().fade_to(*g, opening ? alpha : 0, seconds, tween_options());
}

TweenOptions UiOpenClose::tween_options() const {
    return {.clock = realTime ? TweenClock::real : TweenClock::game};
}

}  // namespace skyramp
