#include "platform/backends/web/browser_tilt.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "platform/core/input.h"
#include "platform/store/log.h"

namespace skyramp {

namespace {

constexpr double standard_gravity = 9.80665;
constexpr double degrees = 3.14159265358979323846 / 180.0;

struct Tilt {
    Input* input = nullptr;
    bool motion_has_gravity = false;  ///< once it has, orientation events are left alone
    bool announced = false;
};

Tilt& tilt() {
    static Tilt t;
    return t;
}

/// The angle the screen is turned from the device's natural orientation, counter-clockwise, in degrees.
double screen_angle() {
    return EM_ASM_DOUBLE({
        var o = screen.orientation;
        return (o && typeof o.angle == 'number') ? o.angle : (window.orientation || 0);
    });
}

/// Gravity in g in the device's axes (x right, y to its top, z out of the screen) to the screen's axes.
void set_gravity(double x, double y, double z) {
    Tilt& t = tilt();
    const double a = screen_angle() * degrees, c = std::cos(a), s = std::sin(a);
    t.input->acceleration =
        Vec3(static_cast<float>(x * c - y * s), static_cast<float>(x * s + y * c), static_cast<float>(z));
    if (!t.announced) log::info("Tilt: following the device's motion");
    t.announced = true;
}

EM_BOOL on_motion(int, const EmscriptenDeviceMotionEvent* e, void*) {
    // The toolchain leaves supportedFields unset; a missing reading arrives as NaN.
    const double x = e->accelerationIncludingGravityX, y = e->accelerationIncludingGravityY,
                 z = e->accelerationIncludingGravityZ;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return EM_FALSE;
    tilt().motion_has_gravity = true;
    // The event gives what the device feels, which is gravity's opposite, in m/s².
    set_gravity(-x / standard_gravity, -y / standard_gravity, -z / standard_gravity);
    return EM_FALSE;
}

EM_BOOL on_orientation(int, const EmscriptenDeviceOrientationEvent* e, void*) {
    // A browser without the sensor sends one event of nulls, which arrive as zeros.
    const bool none = e->alpha == 0 && e->beta == 0 && e->gamma == 0;
    if (tilt().motion_has_gravity || none || !std::isfinite(e->beta) || !std::isfinite(e->gamma))
        return EM_FALSE;
    // beta turns about the device's x axis (its top up), gamma about its y axis (its right side down).
    const double beta = e->beta * degrees, gamma = e->gamma * degrees;
    set_gravity(std::sin(gamma) * std::cos(beta), -std::sin(beta), -std::cos(beta) * std::cos(gamma));
    return EM_FALSE;
}

}  // namespace

void follow_device_tilt(Input& input) {
    tilt().input = &input;
    emscripten_set_devicemotion_callback(nullptr, EM_FALSE, &on_motion);
    emscripten_set_deviceorientation_callback(nullptr, EM_FALSE, &on_orientation);
}

}  // namespace skyramp
