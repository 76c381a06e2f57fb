#pragma once
// Tweens: a property of a scene object or screen element moved to a target value over a duration.
//
//   engine().tweens().scale_to(panel, Vec3(1), 0.3, {.clock = TweenClock::real});
//
// Every tween starts from the value the property has when it is started, and its end value is written
// exactly. Tweens run on the main loop, whether their target is shown or not; a tween whose target is
// destroyed ends without a word and without its completion call. Starting a tween of a property replaces
// the one running on that property of the same target (the replaced one never completes).

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace skyramp {

class Image;
class Text;
class RectTransform;

/// Easing curves; out_quad (fast start, gentle stop) is the default of every tween.
enum class Ease { linear, in_quad, out_quad, in_out_quad, out_back };

/// The eased progress for a linear progress `t` in 0..1; 0 and 1 map to exactly 0 and 1.
[[nodiscard]] float eased(Ease ease, float t);

/// Which clock a tween follows: game time stands still at time scale 0, real time does not.
enum class TweenClock { game, real };

struct TweenOptions {
    Ease ease = Ease::out_quad;
    TweenClock clock = TweenClock::game;
    std::function<void()> on_complete{};  ///< runs once, after the end value is written
};

/// Identifies a running tween; 0 is "no tween" (a zero-duration tween ends before it is returned).
using TweenId = std::uint64_t;

enum class Axis { x, y, z };

class TweenSystem final : public EngineSystem {
public:
    explicit TweenSystem(const Time& time) : time_(time) {}

    /// Local scale to `to` over `seconds`; 0 s writes it now (and completes now).
    TweenId scale_to(GameObject& target, Vec3 to, double seconds, TweenOptions options = {});
    /// Local rotation to `to` over `seconds`, the shortest way round.
    TweenId rotate_to(GameObject& target, Quat to, double seconds, TweenOptions options = {});
    /// Local position to `to` over `seconds`.
    TweenId move_to(GameObject& target, Vec3 to, double seconds, TweenOptions options = {});
    /// Anchored position (canvas units) to `to` over `seconds`.
    TweenId anchor_to(RectTransform& target, Vec2 to, double seconds, TweenOptions options = {});
    /// Alpha of the image's colour to `alpha` (0..1) over `seconds`.
    TweenId fade_to(Image& target, float alpha, double seconds, TweenOptions options = {});
    /// Alpha of the text's colour to `alpha` (0..1) over `seconds`.
    TweenId fade_to(Text& target, float alpha, double seconds, TweenOptions options = {});
    /// Fill amount of the image to `amount` (0..1) over `seconds`.
    TweenId fill_to(Image& target, float amount, double seconds, TweenOptions options = {});
    /// Turns the local rotation about one axis to the absolute Euler angle `degrees` (the scene-data
    /// convention of math.h), the shortest way round, leaving the other two angles as they are. Axis tweens
    /// of one object running together share one set of angles, so x, y and z started in the same frame end
    /// at exactly (x, y, z). Linear and in game time unless `options` say otherwise.
    TweenId rotate_axis_to(GameObject& target, Axis axis, float degrees, double seconds,
                           TweenOptions options = {.ease = Ease::linear});

    /// Ends every tween of `target` where it stands, without their completion calls.
    void kill(const Object& target);
    /// Ends one tween where it stands, without its completion call; unknown or ended ids are ignored.
    void kill(TweenId id);
    [[nodiscard]] bool is_tweening(const Object& target) const;
    [[nodiscard]] size_t count() const;

    /// Tweens move at the start of the frame, once the frame's clocks have advanced and before any game
    /// code runs: updates and sequences see this frame's values, and a sequence that waits as long as a
    /// tween resumes after the tween has completed.
    void frame_start(Engine&) override { advance(); }

private:
    /// The property a tween drives; two tweens of one target conflict when their channels do.
    enum class Channel : std::uint8_t {
        scale,
        rotation,
        position,
        anchored,
        alpha,
        fill,
        axis_x,
        axis_y,
        axis_z
    };
    /// Writes the value at an eased progress; false once the target is gone.
    using Apply = std::function<bool(float)>;
    struct Tween {
        TweenId id = 0;
        Ref<Object> target;
        Channel channel = Channel::scale;
        TweenClock clock = TweenClock::game;
        Ease ease = Ease::out_quad;
        double start = 0;
        double seconds = 0;
        Apply apply;
        std::function<void()> on_complete;
        std::shared_ptr<Vec3> euler;  ///< the angles shared by an object's axis tweens; null for others
        bool dead = false;
    };

    template <class T, class Write>
    TweenId start(T& target, Channel channel, double seconds, TweenOptions options, Write write,
                  std::shared_ptr<Vec3> euler = nullptr);
    TweenId add(Tween tween, TweenOptions options);
    [[nodiscard]] std::shared_ptr<Vec3> axis_angles(GameObject& target) const;
    [[nodiscard]] double now(TweenClock clock) const;
    void advance();

    const Time& time_;
    std::vector<Tween> tweens_;
    TweenId next_id_ = 1;
};

/// Moves the image's alpha linearly from where it stands to `target` over `seconds` of game time (a paused
/// game holds it); a later fade or cross-fade of the alpha replaces this one.
void cross_fade_alpha(Image& image, float target, double seconds);

}  // namespace skyramp
