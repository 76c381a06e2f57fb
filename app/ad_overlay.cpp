/*
 * Turns the state of the ad screen into UI elements appended to a render frame: a full-screen ad
 * is drawn alone, otherwise each banner gets a framed box with its size as text. Banners, fonts
 * and the close control are sized in dp times the pixels-per-dp factor, while the full-screen
 * panel takes shares of the window. Elements are pushed back to front, so the order of the pushes
 * matters.
 */
#include "app/ad_overlay.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace skyramp {

using ad_sdk::BannerPosition;

namespace {

// A screen closer to square than 3:2 is a tablet's, whose short side holds more dp than a phone's.
constexpr float tablet_aspect = 1.5f;
constexpr float phone_short_dp = 400;
constexpr float tablet_short_dp = 600;

}  // namespace

float pixels_per_dp(glm::ivec2 window) {
    const auto short_side = static_cast<float>(std::min(window.x, window.y));
    const auto long_side = static_cast<float>(std::max(window.x, window.y));
    // A 900 x 1600 window is a phone, as 1600 is not below 1.5 * 900 = 1350, and gets 900 / 400 =
    // 2.25. A 1536 x 2048 window is a tablet, as 2048 is below 2304, and gets 1536 / 600 = 2.56.
    // Turning the window changes nothing, and exactly 3:2 counts as a phone.
    const float short_side_dp = long_side < tablet_aspect * short_side ? tablet_short_dp : phone_short_dp;
    // Small windows are held at 1: a short side of 300 would give 0.75.
    return std::max(1.0f, short_side / short_side_dp);
}

namespace {

// Gives the box's top-left corner, with y growing downwards. In a 1000 x 2000 window a 600 x 100
// box at the bottom starts at (200, 1900). Nothing is clamped, so a centred box wider than the
// window starts at a negative x.
glm::vec2 anchor(BannerPosition p, glm::vec2 size, glm::ivec2 window) {
    const float w = static_cast<float>(window.x), h = static_cast<float>(window.y);
    switch (p) {
        case BannerPosition::top:
            return {(w - size.x) / 2, 0};
        case BannerPosition::bottom:
            return {(w - size.x) / 2, h - size.y};
        case BannerPosition::top_left:
            return {0, 0};
        case BannerPosition::top_right:
            return {w - size.x, 0};
        case BannerPosition::bottom_left:
            return {0, h - size.y};
        case BannerPosition::bottom_right:
            return {w - size.x, h - size.y};
        case BannerPosition::center:
            return {(w - size.x) / 2, (h - size.y) / 2};
    }
    return {0, 0};
}

void label(render::RenderFrame& f, render::UiRect r, std::string text, float size, glm::vec4 colour) {
    render::UiText t;
    t.rect = r;
    t.text = std::move(text);
    t.font_size = size;
    t.bold = true;
    t.colour = colour;
    t.horizontal = render::UiAlign::centre;
    t.vertical = render::UiAlign::centre;
    f.ui.push_back(t);
}

}  // namespace

render::UiRect banner_rect(const ad_sdk::BannerOnScreen& banner, glm::ivec2 window, float dp) {
    const glm::vec2 size(banner.size.width * dp, banner.size.height * dp);
    return {anchor(banner.position, size, window), size};
}

render::UiRect ad_close_control(glm::ivec2 window, float dp) {
    // At 2 pixels per dp in a window 1000 wide, the side is 72, x is 1000 - 72 - 24 = 904 and y is
    // 24.
    const float s = 36 * dp;
    return {{window.x - s - 12 * dp, 12 * dp}, {s, s}};
}

void draw_ads(const ad_sdk::AdScreen& screen, glm::ivec2 window, float dp, render::RenderFrame& frame) {
    if (screen.full_screen) {
        const auto& ad = *screen.full_screen;
        const glm::vec2 size(window);
        // Whatever is not a plain interstitial counts as rewarded and gets the orange panel and
        // the countdown.
        const bool rewarded = ad.format != ad_sdk::AdFormat::interstitial;
        frame.ui.push_back(render::UiFilledRect{{{0, 0}, size}, {0.06f, 0.07f, 0.1f, 1}, 0});
        frame.ui.push_back(render::UiRoundedRect{
            {{size.x * 0.15f, size.y * 0.2f}, {size.x * 0.7f, size.y * 0.6f}},
            rewarded ? glm::vec4(0.95f, 0.6f, 0.1f, 1) : glm::vec4(0.2f, 0.5f, 0.95f, 1),
            24 * dp,
            0});
        label(frame, {{0, size.y * 0.3f}, {size.x, size.y * 0.2f}},
              rewarded ? "Rewarded video" : "Advertisement", 34 * dp, {1, 1, 1, 1});
        // The countdown is rounded up, so 4.2 reads as 5 s and 0 appears only once no time is
        // left.
        std::string status =
            rewarded
                ? (ad.reward_granted
                       ? "Reward earned!"
                       : "Reward in " + std::to_string(static_cast<int>(std::ceil(ad.countdown_left))) + " s")
                : "Test ad";
        label(frame, {{0, size.y * 0.5f}, {size.x, size.y * 0.15f}}, status, 24 * dp, {1, 1, 1, 0.9f});
        if (ad.close_available) {
            const render::UiRect c = ad_close_control(window, dp);
            frame.ui.push_back(render::UiImage{c, "circle", {0, 0, 0, 0.6f}, 0, render::UiFill::none, 1});
            label(frame, c, "X", 22 * dp, {1, 1, 1, 1});
        }
        return;  // nothing is drawn over a full-screen ad
    }
    for (const auto& banner : screen.banners) {
        const render::UiRect at = banner_rect(banner, window, dp);
        const glm::vec2 size = at.size;
        frame.ui.push_back(render::UiFilledRect{at, {0.97f, 0.97f, 0.97f, 1}, 0});
        frame.ui.push_back(render::UiRoundedRect{at, {0.3f, 0.3f, 0.3f, 1}, 2, 1.5f});
        // The text gives the size in dp, not in pixels. Its font is 35% of the height, capped at
        // 20 dp: at 2 pixels per dp a 50 dp banner gets 35 px, and a 250 dp one gets 40 instead of
        // 175.
        label(frame, at,
              "Test Ad  " + std::to_string(static_cast<int>(banner.size.width)) + "x" +
                  std::to_string(static_cast<int>(banner.size.height)),
              std::min(size.y * 0.35f, 20 * dp), {0.2f, 0.2f, 0.25f, 1});
    }
}

}  // namespace skyramp
