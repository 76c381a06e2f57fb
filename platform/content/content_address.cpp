// Checks the content-address setting once, so every fetch builds on a base that ends with "/".
#include "platform/content/content_address.h"

#include <filesystem>

#include "platform/store/log.h"

namespace skyramp {

std::optional<ContentAddress> ContentAddress::parse(const std::string& text) {
    ContentAddress address;
    address.base = text;
    if (address.base.empty() || address.base.back() != '/') address.base += '/';
    if (address.base.starts_with("file://")) {
        address.is_file = true;
        address.folder = address.base.substr(7);
        if (!address.folder.starts_with("/")) {
            log::error("content address \"" + text + "\" is not an absolute file address");
            return std::nullopt;
        }
        return address;
    }
    if (address.base.starts_with("http://") || address.base.starts_with("https://")) return address;
    log::error("content address \"" + text + "\" is refused: only file, http and https addresses are used");
    return std::nullopt;
}

std::string ContentAddress::file_url(const std::string& folder) {
    // Resolves against the current directory and folds "." and ".." by text alone, without looking
    // at links on disk.
    std::string path = std::filesystem::absolute(folder).lexically_normal().string();
    if (path.back() != '/') path += '/';
    return "file://" + path;
}

}  // namespace skyramp
