/*
 * Moves the object around a stored rest position by the sum of two noise layers. The sequence
 * waits, records the rest position, creates the noise and raises ToShake. While that flag holds,
 * update() places the object, and settle() puts it back when the shake ends, is restarted or is
 * cut off by a hide.
 */
#include "world/camera_shaker.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace skyramp {

void CameraShaker::describe(Describer<CameraShaker>& d) {
    d.field("bigRadius", &CameraShaker::bigRadius)
        .field("bigSpeed", &CameraShaker::bigSpeed)
        .field("smallRadius", &CameraShaker::smallRadius)
        .field("smallSpeed", &CameraShaker::smallSpeed)
        .field("waitTime", &CameraShaker::waitTime)
        .field("ShakeTime", &CameraShaker::ShakeTime);
}

void CameraShaker::start() {
    restart_shake();
}

void CameraShaker::restart_shake() {
    if (!game_object().shown()) return;
    stop_sequence(running);
    // The stopped sequence no longer reaches its own settle(), so without this call the shaken
    // pose would become the next rest position.
    settle();
    running = start_sequence(shake(), "CameraShaker shake");
}

Sequence CameraShaker::shake() {
    co_await wait_game(waitTime);
    // Read after the wait, so a move made during the wait counts as the new rest.
    initPos = transform().position();
    Random& random = engine().random();
    noise.emplace(Sources{Noise(bigSpeed, random), Noise(bigSpeed, random), Noise(smallSpeed, random),
                          Noise(smallSpeed, random)});
    ToShake = true;
    co_await wait_game(ShakeTime);
    settle();
}

void CameraShaker::update() {
    if (!ToShake || !noise) return;
    const double dt = engine().time().delta();
    const float bx = noise->bigX.next(dt), sx = noise->smallX.next(dt);
    const float by = noise->bigY.next(dt), sy = noise->smallY.next(dt);
    // Offsets are taken from initPos, not from the current position, so they do not add up over
    // frames. With the default radii, samples of 1 from both layers shift an axis by 3 + 0.5 = 3.5
    // units.
    transform().set_position(initPos +
                             Vec3(bx * bigRadius + sx * smallRadius, by * bigRadius + sy * smallRadius, 0));
}

void CameraShaker::on_disable() {
    // A hide stops the sequence; the camera goes back to rest rather than keep a shaken pose.
    settle();
}

void CameraShaker::settle() {
    // Without a running shake initPos may be old or still zero, so the object is left where it is.
    if (ToShake) transform().set_position(initPos);
    ToShake = false;
}

}  // namespace skyramp
