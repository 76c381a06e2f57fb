#pragma once
// The 128-bit content hash that names a package: the first 16 bytes of SHA-256 of the package file.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace skyramp {

class ContentHash {
public:
    ContentHash() = default;
    explicit ContentHash(const std::array<uint8_t, 16>& bytes) : bytes_(bytes) {}

    /// Either case; "" is the all-zero hash; any other text that is not 32 hex digits is all-zero too,
    /// after an error line.
    [[nodiscard]] static ContentHash parse(std::string_view text);
    /// The same rules without the error line; false for text that is neither "" nor 32 hex digits.
    [[nodiscard]] static bool try_parse(std::string_view text, ContentHash& out);
    /// Hashes a whole file; `ok` false (and the all-zero hash) when it cannot be read.
    [[nodiscard]] static ContentHash of_file(const std::string& path, bool& ok);
    [[nodiscard]] static ContentHash of_bytes(std::string_view bytes);

    /// 32 lowercase hex digits.
    [[nodiscard]] std::string to_string() const;
    [[nodiscard]] bool is_zero() const;
    [[nodiscard]] const std::array<uint8_t, 16>& bytes() const { return bytes_; }

    friend bool operator==(const ContentHash&, const ContentHash&) = default;
    // Spelled out: std::array has no <=> in the browser toolchain's standard library.
    friend bool operator<(const ContentHash& a, const ContentHash& b) { return a.bytes_ < b.bytes_; }

private:
    std::array<uint8_t, 16> bytes_{};
};

}  // namespace skyramp
