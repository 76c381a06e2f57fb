/*
 * Wraps each report of one ad so that all check a shared closed flag.
 */
#include "ads/report_fence.h"

namespace skyramp {

ad_sdk::FullScreenReports ReportFence::guard(ad_sdk::FullScreenReports reports) const {
    std::function<void()> closed = std::move(reports.closed);
    return {
        .opened = guard(std::move(reports.opened)),
        .failed_to_open = guard(std::move(reports.failed_to_open)),
        .closed =
            [fence = closed_, closed = std::move(closed)] {
                // exchange returns the old value, so of two closed reports only the first finds
                // false and runs.
                if (!fence->exchange(true) && closed) closed();
            },
        .impression = guard(std::move(reports.impression)),
        .clicked = guard(std::move(reports.clicked)),
    };
}

}  // namespace skyramp
