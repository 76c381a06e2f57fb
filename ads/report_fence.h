#pragma once
// Ends the reports of one full-screen ad at its closed report. An ad network that reports out of order (a
// late "opened" after "closed") or twice would otherwise reopen a show that is over, leaving the game
// waiting on an ad that is gone.

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

#include "platform/ad_sdk/ad_sdk.h"

namespace skyramp {

class ReportFence {
public:
    /// The same reports; none runs after the first closed report, a second closed neither. Any thread.
    [[nodiscard]] ad_sdk::FullScreenReports guard(ad_sdk::FullScreenReports reports) const;

    /// An earned report, dropped once the ad has reported closed.
    [[nodiscard]] std::function<void(const ad_sdk::Reward&)> guard_earned(
        std::function<void(const ad_sdk::Reward&)> earned) const {
        return guard(std::move(earned));
    }

private:
    template <class... Args>
    [[nodiscard]] std::function<void(const Args&...)> guard(
        std::function<void(const Args&...)> report) const {
        if (!report) return {};
        return [closed = closed_, report = std::move(report)](const Args&... args) {
            if (!closed->load()) report(args...);
        };
    }

    std::shared_ptr<std::atomic<bool>> closed_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace skyramp
