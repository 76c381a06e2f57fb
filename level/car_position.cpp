/*
 * Stores one pose for the car and puts the car back on it. The first pose is the object's own at
 * start(), and UpdatePosition() replaces it with that of a later point. SetPosition() moves the
 * object this component sits on, then stops the body of the level's PlayerCar if there is one.
 */
#include "level/car_position.h"

#include <cmath>

#include "level/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/physics/rigidbody.h"

namespace skyramp {

float wrap_respawn_angle(float degrees) {
    // fmod keeps the sign and drops whole turns: 270 becomes -90, 540 becomes 180, and 180 itself
    // stays.
    const float wrapped = std::fmod(degrees, 360.0f);
    return wrapped > 180 ? wrapped - 360 : wrapped;
}

void Car_Position::describe(Describer<Car_Position>& d) {
    d.field("CarPosition", &Car_Position::CarPosition)
        .field("CarRotation", &Car_Position::CarRotation)
        .operation("SetPosition", &Car_Position::SetPosition);
}

void Car_Position::start() {
    UpdatePosition(transform());
}

void Car_Position::UpdatePosition(const Transform& point) {
    const Vec3 angles = point.euler();
    CarPosition = point.position();
    CarRotation = {wrap_respawn_angle(angles.x), wrap_respawn_angle(angles.y), wrap_respawn_angle(angles.z)};
}

void Car_Position::SetPosition() {
    // The stored z angle is left out, so a point recorded on a tilted car still gives a pose
    // without roll.
    const Quat upright = quat_from_euler({CarRotation.x, CarRotation.y, 0});
    auto* own_body = game_object().get_component<Rigidbody>();
    if (own_body) {
        own_body->teleport(CarPosition, upright);
    } else {
        transform().set_position(CarPosition);
        transform().set_rotation(upright);
    }
    // The level's car is the one brought to rest; without a level controller, this one.
    GameManager* level = GameManager::GM.get();
    // A level without a PlayerCar also falls back to this object's body; a PlayerCar without a
    // Rigidbody leaves nothing to stop.
    GameObject* player = level ? level->PlayerCar.get() : nullptr;
    Rigidbody* body = player ? player->get_component<Rigidbody>() : own_body;
    if (body) {
        body->set_velocity({0, 0, 0});
        // A car put back still tumbling would roll off its respawn point.
        body->set_angular_velocity({0, 0, 0});
    }
}

}  // namespace skyramp
