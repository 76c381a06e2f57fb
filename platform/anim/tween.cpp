/*
 * Runs timed changes of object and UI properties. Each starter captures the property's current
 * value in a write function and hands it to start, which ties it to a weak look-up of the target,
 * and add then queues it after retiring tweens it conflicts with. advance works out each tween's
 * progress from its own clock, writes the value, erases finished entries and last runs their
 * completion calls. Stopping a tween only marks it dead; the entry stays in the list until the
 * next advance.
 */
#include "platform/anim/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

float eased(Ease ease, float t) {
    switch (ease) {
        case Ease::linear:
            return t;
        case Ease::in_quad:
            return t * t;
        case Ease::out_quad:
            return 1 - (1 - t) * (1 - t);
        case Ease::in_out_quad:
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        // Runs past the end and settles back: at t = 0.5, u is -0.5 and the result is about 1.088,
        // while t = 0 gives 0 and t = 1 gives 1.
        case Ease::out_back: {
            constexpr float overshoot = 1.70158f;
            const float u = t - 1;
            return 1 + (overshoot + 1) * u * u * u + overshoot * u * u;
        }
    }
    // Reached only for a value outside the enumerators, which then plays as linear.
    return t;
}

namespace {

/// Written as a weighted sum so that t = 1 gives `to` exactly.
template <class V>
V lerp(const V& from, const V& to, float t) {
    return from * (1 - t) + to * t;
}

/// The signed turn in -180..180 degrees that takes `from` to `to`.
float shortest_turn(float from, float to) {
    // fmod keeps the sign of the difference and stays within one turn, so a single correction is
    // enough: 350 to 10 gives -340, then 20.
    float turn = std::fmod(to - from, 360.0f);
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
    return turn;
}

}  // namespace

template <class T, class Write>
TweenId TweenSystem::start(T& target, Channel channel, double seconds, TweenOptions options, Write write,
                           std::shared_ptr<Vec3> euler) {
    Tween tween;
    tween.target = Ref<Object>(&target);
    tween.channel = channel;
    tween.seconds = seconds;
    tween.euler = std::move(euler);
    // The target is looked up again on every write, so a tween can outlive it; false tells advance
    // to drop the tween.
    tween.apply = [ref = Ref<T>(&target), write](float t) {
        T* live = ref.get();
        if (!live) return false;
        write(*live, t);
        return true;
    };
    return add(std::move(tween), std::move(options));
}

TweenId TweenSystem::add(Tween tween, TweenOptions options) {
    // Relies on the axis channels being the last ones in Channel: a channel added after them would
    // count as a rotation.
    const auto is_rotation = [](Channel c) { return c == Channel::rotation || c >= Channel::axis_x; };
    // A whole rotation and a single-axis turn displace each other, but turns about different axes
    // run side by side.
    const auto conflicts = [&](Channel a, Channel b) {
        return a == b ||
               (is_rotation(a) && is_rotation(b) && (a == Channel::rotation || b == Channel::rotation));
    };
    const Object* target = tween.target.get();
    // The newest tween wins. The displaced one stops at its last written value and its completion
    // call never runs.
    for (Tween& running : tweens_)
        if (!running.dead && running.target.get() == target && conflicts(running.channel, tween.channel))
            running.dead = true;

    // Without a duration the end value is written and the completion call runs before this
    // returns; 0 means nothing was queued. This also keeps a zero duration out of the division in
    // advance.
    if (tween.seconds <= 0) {
        tween.apply(1);
        if (options.on_complete) options.on_complete();
        return 0;
    }
    tween.id = next_id_++;
    tween.clock = options.clock;
    tween.ease = options.ease;
    tween.start = now(options.clock);
    tween.on_complete = std::move(options.on_complete);
    tweens_.push_back(std::move(tween));
    return tweens_.back().id;
}

TweenId TweenSystem::scale_to(GameObject& target, Vec3 to, double seconds, TweenOptions options) {
    return start(target, Channel::scale, seconds, std::move(options),
                 [from = target.transform().local_scale, to](GameObject& g, float t) {
                     g.transform().local_scale = lerp(from, to, t);
                 });
}

TweenId TweenSystem::rotate_to(GameObject& target, Quat to, double seconds, TweenOptions options) {
    // glm::slerp takes the short way round; the end is written as given, not as its negated twin.
    return start(target, Channel::rotation, seconds, std::move(options),
                 [from = target.transform().local_rotation, to](GameObject& g, float t) {
                     g.transform().local_rotation = t >= 1 ? to : glm::slerp(from, to, t);
                 });
}

TweenId TweenSystem::move_to(GameObject& target, Vec3 to, double seconds, TweenOptions options) {
    return start(target, Channel::position, seconds, std::move(options),
                 [from = target.transform().local_position, to](GameObject& g, float t) {
                     g.transform().local_position = lerp(from, to, t);
                 });
}

TweenId TweenSystem::anchor_to(RectTransform& target, Vec2 to, double seconds, TweenOptions options) {
    return start(target, Channel::anchored, seconds, std::move(options),
                 [from = target.anchoredPosition, to](RectTransform& r, float t) {
                     r.anchoredPosition = lerp(from, to, t);
                 });
}

TweenId TweenSystem::fade_to(Image& target, float alpha, double seconds, TweenOptions options) {
    // Only alpha is written, so changes to the other colour components during the fade survive.
    return start(target, Channel::alpha, seconds, std::move(options),
                 [from = target.color.a, alpha](Image& i, float t) { i.color.a = lerp(from, alpha, t); });
}

TweenId TweenSystem::fade_to(Text& target, float alpha, double seconds, TweenOptions options) {
    return start(target, Channel::alpha, seconds, std::move(options),
                 [from = target.color.a, alpha](Text& x, float t) { x.color.a = lerp(from, alpha, t); });
}

TweenId TweenSystem::fill_to(Image& target, float amount, double seconds, TweenOptions options) {
    return start(
        target, Channel::fill, seconds, std::move(options),
        [from = target.fillAmount, amount](Image& i, float t) { i.fillAmount = lerp(from, amount, t); });
}

// Every axis turn rebuilds the whole rotation from three angles, so concurrent turns of one object
// must share one set; with separate copies each would undo the others. The angles are read from
// the transform only when no live axis turn holds a set.
std::shared_ptr<Vec3> TweenSystem::axis_angles(GameObject& target) const {
    for (const Tween& running : tweens_)
        if (!running.dead && running.euler && running.target.get() == &target) return running.euler;
    return std::make_shared<Vec3>(target.transform().local_euler());
}

TweenId TweenSystem::rotate_axis_to(GameObject& target, Axis axis, float degrees, double seconds,
                                    TweenOptions options) {
    // Must come before start, which may retire the very tween whose angles are carried on here.
    auto angles = axis_angles(target);
    // The axis number indexes both the vector and the channels from axis_x, so both enums must
    // keep the same order.
    const int i = static_cast<int>(axis);
    const float from = (*angles)[i];
    // From 350 to 10 the turn is 20: the angle climbs towards 370 and the last write stores 10. A
    // target a full turn away gives no movement.
    const float turn = shortest_turn(from, degrees);
    const auto channel = static_cast<Channel>(static_cast<int>(Channel::axis_x) + i);
    return start(
        target, channel, seconds, std::move(options),
        [angles, i, from, turn, degrees](GameObject& g, float t) {
            (*angles)[i] = t >= 1 ? degrees : from + turn * t;
            g.transform().local_rotation = quat_from_euler(*angles);
        },
        angles);
}

// Matches the exact object a tween was started on, so a fade is stopped through its Image or Text,
// not through the game object. Completion calls are dropped.
void TweenSystem::kill(const Object& target) {
    for (Tween& t : tweens_)
        if (t.target.get() == &target) t.dead = true;
}

void TweenSystem::kill(TweenId id) {
    for (Tween& t : tweens_)
        if (t.id == id) t.dead = true;
}

bool TweenSystem::is_tweening(const Object& target) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const Tween& t) { return !t.dead && t.target.get() == &target; });
}

size_t TweenSystem::count() const {
    return std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.dead; });
}

double TweenSystem::now(TweenClock clock) const {
    return clock == TweenClock::game ? time_.game_time() : time_.real_time();
}

void TweenSystem::advance() {
    // Writing values runs no game code, so the list holds still until the completion calls, which run
    // last and may start or kill tweens freely.
    std::vector<std::function<void()>> completed;
    for (Tween& t : tweens_) {
        if (t.dead) continue;
        // Progress comes from the clock rather than from summed steps, so a long frame simply
        // lands further along.
        const double elapsed = now(t.clock) - t.start;
        // Frame steps summed in floating point can land a hair short of a whole duration.
        const bool done = elapsed >= t.seconds - 1e-9;
        const double progress = elapsed / t.seconds;
        // The last write passes exactly 1 and bypasses the easing. Before that, 0.5 s into a 2 s
        // in_quad tween gives progress 0.25 and eased 0.0625.
        if (!t.apply(done ? 1.0f : eased(t.ease, static_cast<float>(progress)))) {
            // The target is gone, so the tween ends without its completion call.
            t.dead = true;
            continue;
        }
        if (!done) continue;
        t.dead = true;
        // Moved out because the erase below destroys the tween that owns it.
        if (t.on_complete) completed.push_back(std::move(t.on_complete));
    }
    std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
    // A kill made by one of these calls cannot hold back the others already collected.
    for (auto& call : completed) call();
}

void cross_fade_alpha(Image& image, float target, double seconds) {
    image.engine().tweens().fade_to(image, target, seconds,
                                    {.ease = Ease::linear, .clock = TweenClock::game});
}

}  // namespace skyramp
