// A small walk of the end record and the central directory, names only.
#include "platform/content/zip_directory.h"

#include <algorithm>

namespace skyramp {
namespace {

constexpr uint32_t end_signature = 0x06054b50;
constexpr uint32_t entry_signature = 0x02014b50;
constexpr size_t end_size = 22;
constexpr size_t entry_size = 46;
constexpr uint64_t max_directory_bytes = 64ull << 20;

// Reads a little-endian number of at most four bytes, highest byte first: the stored bytes 34 12
// (hex) give 0x1234. The cast to uint8_t keeps a char of 0x80 or more from being sign-extended
// into the upper bits.
uint32_t le(const char* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(p[i]);
    return v;
}

/// Offset of the end record within `tail`, searching from the back as the comment may follow it.
std::optional<size_t> find_end_record(const std::string& tail) {
    if (tail.size() < end_size) return std::nullopt;
    // The decrement happens in the test, so the first offset tried is size - 22 and the last is 0.
    // A tail of exactly 22 bytes is tried once, at 0.
    for (size_t at = tail.size() - end_size + 1; at-- > 0;)
        if (le(&tail[at], 4) == end_signature) return at;
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> read_zip_names(const ZipByteReader& read, uint64_t archive_size,
                                                       std::string& error) {
    // The comment length is a 16-bit field, so the record starts within the last 22 + 65535 =
    // 65557 bytes. A shorter archive is read whole.
    const uint64_t tail_size = std::min<uint64_t>(archive_size, end_size + 0xffff);
    std::string tail(tail_size, '\0');
    const auto end =
        read(archive_size - tail_size, tail.size(), tail.data()) ? find_end_record(tail) : std::nullopt;
    if (!end) {
        error = "no central directory";
        return std::nullopt;
    }
    const char* record = &tail[*end];
    const uint32_t count = le(record + 10, 2), dir_size = le(record + 12, 4), dir_offset = le(record + 16, 4);
    // A field filled with ones means that the real value stands in a zip64 record.
    if (count == 0xffff || dir_size == 0xffffffff || dir_offset == 0xffffffff) {
        error = "zip64 archives are not accepted";
        return std::nullopt;
    }
    // Bounds first: the sizes come from the file, and a 4 GiB directory must not be allocated to refuse it.
    if (dir_size > max_directory_bytes || uint64_t{dir_offset} + dir_size > archive_size) {
        error = "central directory lies outside the archive";
        return std::nullopt;
    }
    std::string dir(dir_size, '\0');
    if (!read(dir_offset, dir.size(), dir.data())) {
        error = "central directory lies outside the archive";
        return std::nullopt;
    }
    std::vector<std::string> names;
    size_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // The fixed 46 bytes must be present before any length is read from them.
        if (at + entry_size > dir.size() || le(&dir[at], 4) != entry_signature) {
            error = "central directory is damaged";
            return std::nullopt;
        }
        const size_t name_length = le(&dir[at + 28], 2), extra = le(&dir[at + 30], 2),
                     comment = le(&dir[at + 32], 2);
        // The variable parts must fit as well before the name is copied. With a name of 5 bytes
        // and no extra or comment, the next entry starts 51 bytes further on.
        if (at + entry_size + name_length + extra + comment > dir.size()) {
            error = "central directory is damaged";
            return std::nullopt;
        }
        names.emplace_back(&dir[at + entry_size], name_length);
        at += entry_size + name_length + extra + comment;
    }
    return names;
}

}  // namespace skyramp
