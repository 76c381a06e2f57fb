// Parsing and text form of the package hash.
#include "platform/content/content_hash.h"

#include <fstream>
#include <vector>

#include "platform/content/content_hasher.h"
#include "platform/store/log.h"

namespace skyramp {
namespace {

/// The text as one short log line: control bytes as \xNN, at most 64 bytes of it.
std::string printable(std::string_view text) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    // The limit counts input bytes, so the result can be longer: a newline takes four characters,
    // \x0a. Bytes from 0x80 up pass unchanged, which keeps UTF-8 text readable.
    for (unsigned char c : text.substr(0, 64)) {
        if (c >= 0x20 && c != 0x7f) {
            out += static_cast<char>(c);
            continue;
        }
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    if (text.size() > 64) out += "...";
    return out;
}

// Returns -1 for a character that is no hex digit, which try_parse uses to reject the text.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ContentHash::try_parse(std::string_view text, ContentHash& out) {
    // Cleared first, so a failed parse leaves the zero hash and not the caller's old value.
    out = {};
    if (text.empty()) return true;
    if (text.size() != 32) return false;
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < 16; ++i) {
        const int high = hex_value(text[2 * i]), low = hex_value(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        // The first digit of a pair is the high half: "a5" gives 10 * 16 + 5 = 165.
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    // Assigned only once every pair has passed, so a bad digit late in the text leaves no partial
    // hash.
    out = ContentHash(bytes);
    return true;
}

ContentHash ContentHash::parse(std::string_view text) {
    ContentHash hash;
    if (!try_parse(text, hash)) log::error("content hash \"" + printable(text) + "\" is not 32 hex digits");
    return hash;
}

ContentHash ContentHash::of_bytes(std::string_view bytes) {
    ContentHasher hasher;
    hasher.add(bytes.data(), bytes.size());
    return hasher.finish();
}

ContentHash ContentHash::of_file(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    if (!ok) return {};
    ContentHasher hasher;
    std::vector<char> buffer(1 << 20);
    // Reads up to 1 MiB at a time. The last, short read puts the stream in a failed state and ends
    // the loop, but gcount still reports its bytes, so they are hashed too.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        hasher.add(buffer.data(), static_cast<size_t>(in.gcount()));
    }
    // Tells the end of the file from a read error, which also stops the loop.
    ok = in.eof();
    return hasher.finish();
}

std::string ContentHash::to_string() const {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes_) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// True for a default hash and for one parsed from empty text.
bool ContentHash::is_zero() const {
    for (uint8_t b : bytes_)
        if (b) return false;
    return true;
}

}  // namespace skyramp
