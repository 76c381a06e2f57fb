/*
 * Plays a set of independent effects on one element, each put back to its start value and then
 * handed to the tween system, or to a sequence for the typed text. awake() has to run before the
 * first Play(), because it saves the text and, when asked, the start pose that Play() rewinds to.
 * Play() reads the effect switches afresh, so each call restarts whatever is enabled at that
 * moment.
 */
#include "story/tween_generic.h"

#include <algorithm>
#include <vector>

#include "platform/anim/tween.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/store/log.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

namespace {

constexpr double fill_seconds = 0.4;
const TweenOptions real_time{.clock = TweenClock::real};

/// Bytes of the UTF-8 character that starts with `lead`.
size_t character_length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

void TweenGeneric::describe(Describer<TweenGeneric>& d) {
    d.field("scaleIt", &TweenGeneric::scaleIt)
        .field("rotateIt", &TweenGeneric::rotateIt)
        .field("moveIt", &TweenGeneric::moveIt)
        .field("fadeIt", &TweenGeneric::fadeIt)
        .field("TextIt", &TweenGeneric::TextIt)
        .field("fillIt", &TweenGeneric::fillIt)
        .field("scaleTo", &TweenGeneric::scaleTo)
        .field("rotateTo", &TweenGeneric::rotateTo)
        .field("moveTo", &TweenGeneric::moveTo)
        .field("duration", &TweenGeneric::duration)
        .field("fadeDuration", &TweenGeneric::fadeDuration)
        .field("textDelay", &TweenGeneric::textDelay)
        .field("fillVal", &TweenGeneric::fillVal)
        .field("fadeVal", &TweenGeneric::fadeVal)
        .field("once", &TweenGeneric::once)
        .operation("Play", &TweenGeneric::Play);
}

void TweenGeneric::awake() {
    // Saved even when `once` is off: type_text() wipes the field, so a replay can only type from
    // this copy.
    if (const Text* text = game_object().get_component<Text>()) full_text_ = text->text;
    // Without `once` the start values stay zero: the element grows from scale 0, turns from 0
    // degrees and moves from anchor (0, 0).
    if (!once) return;
    start_scale_ = transform().local_scale;
    start_rotation_ = transform().local_euler();
    if (const auto* rect = game_object().get_component<RectTransform>())
        start_position_ = rect->anchoredPosition;
    once = false;
}

void TweenGeneric::Play() {
    TweenSystem& tweens = engine().tweens();
    auto* rect = game_object().get_component<RectTransform>();
    auto* image = game_object().get_component<Image>();
    if (scaleIt && rect) {
        transform().local_scale = start_scale_;
        tweens.scale_to(game_object(), scaleTo, duration, real_time);
    }
    // Rotation runs without a RectTransform too, whereas scale, move, fade and fill are skipped
    // without one.
    if (rotateIt) {
        if (!rect) log::info("rotate");
        transform().set_local_euler(start_rotation_);
        tweens.rotate_to(game_object(), quat_from_euler(rotateTo), duration, real_time);
    }
    if (moveIt && rect) {
        rect->anchoredPosition = start_position_;
        tweens.anchor_to(*rect, Vec2(moveTo.x, moveTo.y), duration, real_time);
    }
    if (fadeIt && rect && image) {
        image->set_alpha(0);
        tweens.fade_to(*image, fadeVal == 0 ? 1 : fadeVal, fadeDuration, real_time);
    }
    if (TextIt && game_object().get_component<Text>()) {
        // A typing run still under way has to end first, or two sequences would write the same
        // field by turns.
        stop_sequence(typing_);
        typing_ = start_sequence(type_text(), "text writer");
    }
    if (fillIt && rect && image) {
        image->fillAmount = 0;
        tweens.fill_to(*image, fillVal, fill_seconds, real_time);
    }
}

Sequence TweenGeneric::type_text() {
    Text* text = game_object().get_component<Text>();
    text->text.clear();
    // Characters follow the real clock rather than frames, so the whole text is there after its length
    // times the delay at any frame rate.
    std::vector<size_t> ends;  // the byte offset after each character
    // For "a€b" the lead bytes give lengths 1, 3 and 1, so the offsets are 1, 4 and 5; min() keeps
    // a character cut off at the end of the text inside the string.
    for (size_t at = 0; at < full_text_.size();) {
        at = std::min(full_text_.size(), at + character_length(static_cast<unsigned char>(full_text_[at])));
        ends.push_back(at);
    }
    const Time& clock = engine().time();
    const double started = clock.real_time();
    for (size_t shown = 0; shown < ends.size();) {
        co_await next_frame();
        // With a delay of 0.05 s, 0.12 s after the start gives 2.4, cut to 2 characters. The tiny
        // addend keeps a quotient just under a whole number from losing one; a delay of zero or
        // less shows everything on the first resumed frame.
        const double typed = textDelay > 0 ? (clock.real_time() - started) / textDelay + 1e-9 : ends.size();
        shown = std::min(ends.size(), static_cast<size_t>(typed));
        text->text = full_text_.substr(0, shown ? ends[shown - 1] : 0);
    }
}

}  // namespace skyramp
