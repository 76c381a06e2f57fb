// The browser build's SHA-256 (no OpenSSL there) against the published test vectors, fed whole and in
// pieces that cross the 64-byte blocks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/content/content_hasher.h"

namespace skyramp {
namespace {

struct Vector {
    const char* name;
    std::string message;
    const char* first_16_bytes;  // hex of the first half of SHA-256
};

std::string hex(const ContentHash& hash) {
    std::string out;
    char byte[3];
    for (uint8_t b : hash.bytes()) {
        std::snprintf(byte, sizeof byte, "%02x", b);
        out += byte;
    }
    return out;
}

std::string hash_in_pieces(const std::string& message, size_t piece) {
    ContentHasher hasher;
    for (size_t at = 0; at < message.size(); at += piece)
        hasher.add(message.data() + at, std::min(piece, message.size() - at));
    return hex(hasher.finish());
}

class Sha256Vectors : public testing::TestWithParam<Vector> {};

TEST_P(Sha256Vectors, GivesTheDigestWhateverThePieces) {
    const Vector& v = GetParam();
    for (size_t piece :
         {size_t(1), size_t(7), size_t(63), size_t(64), size_t(65), size_t(1000), size_t(1) << 20})
        EXPECT_EQ(hash_in_pieces(v.message, piece), v.first_16_bytes) << v.name << " in pieces of " << piece;
}

INSTANTIATE_TEST_SUITE_P(
    Published, Sha256Vectors,
    testing::Values(Vector{"empty", "", "e3b0c44298fc1c149afbf4c8996fb924"},
                    Vector{"abc", "abc", "ba7816bf8f01cfea414140de5dae2223"},
                    // 56 bytes: the length no longer fits the first block.
                    Vector{"two_blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                           "248d6a61d20638b8e5c026930c3e6039"},
                    Vector{"million_a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67"}),
    [](const testing::TestParamInfo<Vector>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skyramp
