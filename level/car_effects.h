#pragma once
// What the player's car throws off as it is driven: tyre smoke and skid marks while it slides, a flame
// while it boosts, streaks rushing past at high speed, dust when it lands a jump, and sparks and a shake of
// the main camera when it hits something hard. The smoke, flame, streaks, dust and sparks are particle
// systems among the car's children, named as below; a car without one goes without that effect. Skid
// marks lie on the ground under the rear wheels, and a blob shadow under the car shows its height in the
// air where the light casts no shadow map (both in the car's GroundMarks).

#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/math.h"

namespace skyramp {

class CarController;
class GroundMarks;
class ParticleSystem;
class Rigidbody;

/// How a car moves over one frame, as the effects judge it.
struct CarMotion {
    Vec3 velocity{0};
    Vec3 right{1, 0, 0};  ///< the car's right, world space
    bool on_ground = true;
    bool handbrake = false;
    bool boost = false;
};

class CarEffects : public Component {
public:
    float slideSpeed =
        3.5f;                ///< m/s of sideways slip (or of speed under the handbrake) that smokes the tyres
    float impactSpeed = 7;   ///< m/s lost in one frame that counts as a hard hit
    float streakSpeed = 28;  ///< m/s above which streaks rush past
    float scrapeSpeed = 6;   ///< m/s into a wall or rail that strikes sparks
    float landingAirTime = 0.35f;  ///< s in the air before touching down raises dust
    float markStep = 0.4f;         ///< metres of tyre travel per laid piece of skid mark
    float shakePerSpeed = 0.015f;  ///< metres of camera shake per m/s of a hard hit

    static void describe(Describer<CarEffects>& d);

    /// Whether the tyres slide at this motion.
    [[nodiscard]] bool sliding(const CarMotion& m) const;

    void start() override;
    void update() override;
    /// A blow against a wall, a rail or another car at speed throws sparks where it lands.
    void on_collision_enter(const Collision& collision) override;

    [[nodiscard]] bool smoking() const { return smoking_; }
    [[nodiscard]] int impacts() const { return impacts_; }
    [[nodiscard]] int landings() const { return landings_; }
    [[nodiscard]] GroundMarks* ground_marks() const { return ground_; }

private:
    [[nodiscard]] CarMotion motion() const;
    void judge(const CarMotion& now, float dt);
    /// Sparks and a camera shake for a blow of `speed` m/s.
    void impact(float speed);
    /// Skid marks under the sliding rear wheels, and the blob shadow.
    void mark_ground();
    void place_shadow();

    /// Where a rear wheel's skid mark has got to; none while it lays no mark.
    struct Track {
        size_t wheel;
        std::optional<Vec3> last;
    };

    CarController* controller_ = nullptr;
    Rigidbody* body_ = nullptr;
    ParticleSystem *smoke_left_ = nullptr, *smoke_right_ = nullptr;
    ParticleSystem *flame_ = nullptr, *streaks_ = nullptr, *dust_ = nullptr, *sparks_ = nullptr;
    GroundMarks* ground_ = nullptr;
    std::vector<Track> tracks_;
    Vec3 last_velocity_{0};
    float air_time_ = 0;
    bool started_ = false;
    bool smoking_ = false;
    int impacts_ = 0, landings_ = 0;
};

}  // namespace skyramp
