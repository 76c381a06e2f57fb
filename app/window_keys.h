#pragma once
// Keys from the window, for the game or for the full-screen ad over it. A phone's back key acts on a
// full-screen ad (it closes the ad once its close control is up, and does nothing before), so the game
// under the ad never sees it.

#include <string_view>

namespace skyramp {

class Harness;

class WindowKeys {
public:
    static constexpr std::string_view back_key = "Escape";

    explicit WindowKeys(Harness& host) : host_(host) {}

    void key_down(std::string_view key);
    void key_up(std::string_view key);

private:
    [[nodiscard]] bool full_screen_ad_up() const;

    Harness& host_;
    bool back_on_ad_ = false;  ///< the back key went down over an ad: its release is the ad's too
};

}  // namespace skyramp
