#include "menu/links.h"

#include <cctype>

#include "platform/engine.h"
#include "platform/log.h"

#ifndef SKYRAMP_STORE_ADDRESS
#define SKYRAMP_STORE_ADDRESS "https://play.google.com/store/apps/details"
#endif

namespace skyramp::links {

namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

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
        const auto c = static_cast<unsigned char>(ch);
        if (is_unreserved(c)) {
            out += ch;
        } else {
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
    std::string_view rest;
    if (starts_with_ignoring_case(url, "https://"))
        rest = url.substr(8);
    else if (starts_with_ignoring_case(url, "http://"))
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/') return false;
    for (const char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= ' ' || c == 0x7F) return false;
    }
    return true;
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
