#pragma once
// What the layout tests share: the screen shapes the game supports, and rectangles on screen.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/render/render_frame.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace skyramp::testing {

struct Screen {
    int width, height;
};

/// The shapes the game is laid out for: 16:9 to 20:9 phones and windows, and 4:3 tablets.
inline const std::vector<Screen> supported_screens = {{1600, 900},  {1920, 1080}, {2000, 900},
                                                      {2340, 1080}, {1600, 1200}, {1024, 768}};

inline std::string screen_name(const ::testing::TestParamInfo<Screen>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

inline bool overlap(const render::UiRect& a, const render::UiRect& b) {
    return a.position.x < b.position.x + b.size.x && b.position.x < a.position.x + a.size.x &&
           a.position.y < b.position.y + b.size.y && b.position.y < a.position.y + a.size.y;
}

/// Where an element of `canvas` is drawn in a `window`-sized window, in pixels from the top left.
inline render::UiRect window_rect(const RectTransform& rect, const Canvas& canvas, glm::ivec2 window) {
    const float scale = canvas.scale_factor(window.x, window.y);
    Vec2 c[4];
    rect.corners(c);
    Vec2 lo(1e9f), hi(-1e9f);
    for (const Vec2& p : c) {
        const Vec2 px(p.x * scale, static_cast<float>(window.y) - p.y * scale);
        lo = glm::min(lo, px);
        hi = glm::max(hi, px);
    }
    return {{lo.x, lo.y}, {hi.x - lo.x, hi.y - lo.y}};
}

inline std::string describe(const render::UiRect& r) {
    std::ostringstream out;
    out << '(' << static_cast<int>(r.position.x) << ',' << static_cast<int>(r.position.y) << ' '
        << static_cast<int>(r.size.x) << 'x' << static_cast<int>(r.size.y) << ')';
    return out.str();
}

}  // namespace skyramp::testing
