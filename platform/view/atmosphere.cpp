/*
 * Copies a level's sky colours and haze into a frame, dropping alpha and switching the fog on
 * whenever it is applied.
 */
#include "platform/view/atmosphere.h"

#include "platform/core/reflection.h"

#include <algorithm>

namespace skyramp {

void Atmosphere::describe(Describer<Atmosphere>& d) {
    d.field("zenith", &Atmosphere::zenith)
        .field("horizon", &Atmosphere::horizon)
        .field("fogColor", &Atmosphere::fogColor)
        .field("fogStart", &Atmosphere::fogStart)
        .field("fogEnd", &Atmosphere::fogEnd)
        .field("sunDisc", &Atmosphere::sunDisc);
}

void Atmosphere::apply(render::RenderFrame& frame) const {
    const auto rgb = [](const Color& c) { return glm::vec3(c.r, c.g, c.b); };
    frame.sky.zenith = rgb(zenith);
    frame.sky.horizon = rgb(horizon);
    // Below the horizon, where no ground covers the view, the haze carries on.
    frame.sky.ground = rgb(fogColor);
    frame.sky.sun_disc = sunDisc;
    // An end set below the start is raised to it, so the haze range is not negative: start 120
    // with end 50 gives 120 to 120.
    frame.fog = {
        .enabled = true, .colour = rgb(fogColor), .start = fogStart, .end = std::max(fogEnd, fogStart)};
}

}  // namespace skyramp
