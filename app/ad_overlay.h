#pragma once
// Draws what the ad SDK has on screen (banners at their anchors, the full-screen ad with its countdown and
// close control) over the game's own screen elements, and routes taps on the close control.

#include "platform/ad_sdk/simulated_ad_network.h"
#include "platform/render/render_frame.h"

namespace skyramp {

class Engine;

/// Adds the ads on screen to `frame`; sizes in dp are scaled by `dp` pixels per dp.
void draw_ads(const ad_sdk::AdScreen& screen, glm::ivec2 window, float dp, render::RenderFrame& frame);
/// Where a banner is drawn, in window pixels: its size in dp at its anchor.
[[nodiscard]] render::UiRect banner_rect(const ad_sdk::BannerOnScreen& banner, glm::ivec2 window, float dp);
/// Where the close control of a full-screen ad is drawn, in window pixels.
[[nodiscard]] render::UiRect ad_close_control(glm::ivec2 window, float dp);
/// Pixels per dp for a window: the short side of a phone's screen is 400 dp (so 900 px count as 400 dp), that
/// of a tablet's (closer to square than 3:2) 600 dp.
[[nodiscard]] float pixels_per_dp(glm::ivec2 window);

}  // namespace skyramp
