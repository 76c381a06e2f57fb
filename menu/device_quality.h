#pragma once
// The menus' one quality rule: devices with at most 3072 MB of memory get flat car pictures and no shadows.

#include "platform/device/device.h"

namespace skyramp::device_quality {

inline constexpr int low_memory_mb = 3072;

/// Whether the device shows car pictures instead of 3D cars (and the menu light casts no shadows).
[[nodiscard]] inline bool low_memory(const Device& device) {
    return device.memory_mb <= low_memory_mb;
}

}  // namespace skyramp::device_quality
