#include "app/window_keys.h"

#include "platform/backends/headless/harness.h"

namespace skyramp {

bool WindowKeys::full_screen_ad_up() const {
    // Whether a full-screen ad is up does not depend on the screen's size.
    return host_.ads().on_screen({400, 400}).full_screen.has_value();
}

void WindowKeys::key_down(std::string_view key) {
    if (key == back_key && full_screen_ad_up()) {
        back_on_ad_ = true;
        host_.ads().press_close();
        return;
    }
    host_.engine().input().key_down(key);
}

void WindowKeys::key_up(std::string_view key) {
    if (key == back_key && back_on_ad_) {
        back_on_ad_ = false;
        return;
    }
    host_.engine().input().key_up(key);
}

}  // namespace skyramp
