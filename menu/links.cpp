/*
 * Builds store addresses and passes links to the platform. Both openers end in open_web_address,
 * which first checks the address and then whether the device can open links at all. Store pages go
 * through the same check, since their base address is set by the build.
 */
#include "menu/links.h"

#include <cctype>

#include "ads/web_address.h"
#include "platform/core/engine.h"
#include "platform/store/log.h"

#ifndef SKYRAMP_STORE_ADDRESS
#define SKYRAMP_STORE_ADDRESS "https://play.google.com/store/apps/details"
#endif

namespace skyramp::links {

namespace {

bool is_unreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~';
}

}  // namespace

std::string_view store_address() {
    return SKYRAMP_STORE_ADDRESS;
}

std::string url_encode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // A plain char can be negative for bytes from 0x80 up, which isalnum does not accept and
        // which would break the index into `hex`.
        const auto c = static_cast<unsigned char>(ch);
        if (is_unreserved(c)) {
            out += ch;
        } else {
            // A space (0x20) becomes %20: the high half gives 2 and the low half 0.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

std::string store_page(std::string_view package_id) {
    return std::string(store_address()) + "?id=" + url_encode(package_id);
}

bool is_web_address(std::string_view url) {
    // The qualifier picks the function of the outer namespace; without it this function would call
    // itself.
    return skyramp::is_web_address(url);
}

bool open_web_address(Engine& engine, std::string_view url, std::string_view what) {
    if (!is_web_address(url)) {
        log::error(std::string(what) + ": refused to open \"" + std::string(url) +
                   "\", only http and https addresses are opened");
        return false;
    }
    const auto& open_url = engine.device().open_url;
    if (!open_url) {
        log::error(std::string(what) + ": this platform cannot open " + std::string(url));
        return false;
    }
    open_url(std::string(url));
    return true;
}

bool open_store_page(Engine& engine, std::string_view package_id, std::string_view what) {
    if (package_id.empty()) {
        log::error(std::string(what) + ": no package id for the store page");
        return false;
    }
    return open_web_address(engine, store_page(package_id), what);
}

}  // namespace skyramp::links
