// In the browser the page knows whether it is online; asking it costs nothing, so no probe runs.
#include <emscripten.h>

#include "platform/content/reachability_probe.h"

namespace skyramp {

ReachabilityProbe::ReachabilityProbe(std::optional<ContentAddress> address, double interval_seconds)
    : address_(std::move(address)), interval_(interval_seconds) {}

ReachabilityProbe::~ReachabilityProbe() = default;

void ReachabilityProbe::stop() {}

Reachability ReachabilityProbe::current() {
    if (!address_ || address_->is_file) return Reachability::not_reachable;
    return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) ? Reachability::via_local_area
                                                            : Reachability::not_reachable;
}

bool ReachabilityProbe::wait_for_probes(int, std::chrono::duration<double>) {
    return false;  // nothing to wait for: every answer is the page's at that moment
}

}  // namespace skyramp
