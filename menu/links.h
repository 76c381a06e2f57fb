#pragma once
// Web addresses the menus open: only http and https go to the platform; store pages of package ids are
// built from the store address of the build.

#include <string>
#include <string_view>

namespace skyramp {

class Engine;

namespace links {

/// The store address of this build (the app-details page, without a query).
[[nodiscard]] std::string_view store_address();

/// `text` with every byte outside the unreserved URL characters written as %XX.
[[nodiscard]] std::string url_encode(std::string_view text);

/// The store's app-details page of `package_id`: the store address, "?id=" and the encoded id.
[[nodiscard]] std::string store_page(std::string_view package_id);

/// Whether `url` is a web address the game may open (see ads/web_address.h).
[[nodiscard]] bool is_web_address(std::string_view url);

/// Hands `url` to the platform when it is a web address; otherwise, or when the platform cannot open
/// links, writes an error line naming `what`. Returns whether it was handed on.
bool open_web_address(Engine& engine, std::string_view url, std::string_view what);

/// Opens the store page of `package_id`; an empty id is refused with an error line.
bool open_store_page(Engine& engine, std::string_view package_id, std::string_view what);

}  // namespace links
}  // namespace skyramp
