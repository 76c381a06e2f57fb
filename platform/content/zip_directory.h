#pragma once
// The raw entry names of a zip's central directory. libzip hands names out as C strings, which hides a NUL
// inside a name; the package checks need the bytes as stored.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace skyramp {

/// Reads `size` bytes at `offset` into `out`; false when they are not there.
using ZipByteReader = std::function<bool(uint64_t offset, size_t size, char* out)>;

/// The names in central-directory order; nullopt with `error` set for a missing or malformed directory and
/// for zip64 archives (no package needs one: the bounds keep packages far below 4 GiB).
std::optional<std::vector<std::string>> read_zip_names(const ZipByteReader& read, uint64_t archive_size,
                                                       std::string& error);

}  // namespace skyramp
