#pragma once
// Writes zip archives byte by byte, including the malformed ones no zip library would make.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace skyramp::testing {

struct RawZipEntry {
    std::string name;  ///< raw bytes, NULs and all
    std::string data;
    bool deflate = false;
    std::optional<uint32_t> declared_size = std::nullopt;  ///< instead of the data's size
    std::optional<uint32_t> crc = std::nullopt;            ///< instead of the data's CRC
    uint32_t unix_mode = 0100644;
};

/// The archive; `central_directory` false leaves the central directory and its end record out.
std::string build_raw_zip(const std::vector<RawZipEntry>& entries, bool central_directory = true);

}  // namespace skyramp::testing
