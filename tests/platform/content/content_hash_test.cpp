// The text form of the package hash and the parse rules the stored hash relies on.
#include <gtest/gtest.h>

#include "platform/content/content_hash.h"
#include "platform/store/log.h"

namespace skyramp::testing {
namespace {

// Drives ContentHash::parse through a table of texts and checks of_bytes against a known SHA-256
// digest. The parameterized test attaches a capturing log sink before it parses, so a row fixes
// both the resulting value and whether a line was logged.
struct ParseCase {
    const char* text;
    const char* hash;  ///< expected text form
    bool error_line;
};

class ContentHashParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ContentHashParseTest, Parses) {
    auto capture = std::make_shared<CaptureSink>();
    auto handle = log::attach(capture);
    EXPECT_EQ(ContentHash::parse(GetParam().text).to_string(), GetParam().hash);
    EXPECT_EQ(capture->lines.size(), GetParam().error_line ? 1u : 0u);
}

// Upper-case digits are accepted and come back in lower case. Malformed text, such as 31 digits, a
// "g" or a leading space, gives the zero hash plus one logged line, so the value alone does not
// show that parsing failed.
INSTANTIATE_TEST_SUITE_P(
    Table, ContentHashParseTest,
    ::testing::Values(
        ParseCase{"", "00000000000000000000000000000000", false},
        ParseCase{"0123456789abcdef0123456789ABCDEF", "0123456789abcdef0123456789abcdef", false},
        ParseCase{"0123456789abcdef0123456789abcde", "00000000000000000000000000000000", true},
        ParseCase{"0123456789abcdef0123456789abcdeg", "00000000000000000000000000000000", true},
        ParseCase{" 123456789abcdef0123456789abcdef", "00000000000000000000000000000000", true}));

TEST(ContentHashTest, IsTheFirstHalfOfSha256) {
    // SHA-256("abc") = ba7816bf8f01cfea414140de5dae2223 b00361a396177a9cb410ff61f20015ad
    EXPECT_EQ(ContentHash::of_bytes("abc").to_string(), "ba7816bf8f01cfea414140de5dae2223");
    EXPECT_FALSE(ContentHash::of_bytes("").is_zero());
    EXPECT_TRUE(ContentHash::parse("").is_zero());
}

}  // namespace
}  // namespace skyramp::testing
