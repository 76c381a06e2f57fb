/*
 * Accepts or refuses an address by cutting it down in steps: characters, scheme, the authority up
 * to the first slash, question mark or hash, then the host. The first step that fails ends the
 * check, and what follows the authority gets only the character check.
 */
#include "ads/web_address.h"

#include <algorithm>
#include <cctype>

namespace skyramp {

namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    // Only the text is lowered, so the prefix has to be given in lower case.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char p, char t) { return std::tolower(static_cast<unsigned char>(t)) == p; });
}

bool plain_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c > ' ' && c < 0x7F;
    });
}

/// The host of an authority "host[:port]"; an IPv6 literal keeps its brackets.
std::string_view host_of(std::string_view authority) {
    // An IPv6 literal has colons of its own, so it is cut after the bracket. Without a closing
    // bracket the host is empty, which is_web_address refuses.
    if (authority.starts_with('[')) {
        const size_t close = authority.find(']');
        return close == std::string_view::npos ? std::string_view() : authority.substr(0, close + 1);
    }
    return authority.substr(0, authority.find(':'));
}

}  // namespace

bool is_web_address(std::string_view url) {
    if (!plain_ascii(url)) return false;
    std::string_view rest;
    if (starts_with_ignoring_case(url, "https://"))
        rest = url.substr(8);
    else if (starts_with_ignoring_case(url, "http://"))
        rest = url.substr(7);
    else
        return false;
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos || authority.find('\\') != std::string_view::npos)
        return false;
    return !host_of(authority).empty();
}

}  // namespace skyramp
