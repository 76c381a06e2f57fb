#pragma once
// The base address of the content folder: only file, http and https, always ending with "/".

#include <optional>
#include <string>

namespace skyramp {

struct ContentAddress {
    std::string base;  ///< with the final "/"
    bool is_file = false;
    std::string folder;  ///< the local folder of a file address

    /// Nullopt after an error line for any other scheme.
    [[nodiscard]] static std::optional<ContentAddress> parse(const std::string& text);
    /// An absolute file:// address of a folder.
    [[nodiscard]] static std::string file_url(const std::string& folder);
};

}  // namespace skyramp
