#pragma once
// Spacing of new requests for an ad format whose loads fail or are abandoned, so that no format is lost
// for the rest of a run and a network that cannot fill is not asked again every frame.

#include <algorithm>

namespace skyramp {

class LoadRetry {
public:
    static constexpr double first_delay = 2.0;  ///< seconds of real time before the first new request
    static constexpr double max_delay = 60.0;   ///< the delay doubles up to this

    /// Seconds to wait before the next request; doubles the one after, up to max_delay. Marks a retry
    /// pending.
    double schedule() {
        pending_ = true;
        const double delay = delay_;
        delay_ = std::min(delay_ * 2, max_delay);
        return delay;
    }
    /// The scheduled retry has come due (or was dropped); a new failure schedules a fresh one.
    void settle() { pending_ = false; }
    /// A load has filled: the next failure waits first_delay again.
    void succeeded() { delay_ = first_delay; }
    /// A retry is waiting to be made.
    [[nodiscard]] bool pending() const { return pending_; }

private:
    double delay_ = first_delay;
    bool pending_ = false;
};

}  // namespace skyramp
