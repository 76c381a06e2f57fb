// The check every address passes before the game hands it to the platform's opener.
#include <gtest/gtest.h>

#include "ads/web_address.h"

namespace skyramp::testing {
namespace {

struct AddressCase {
    const char* url;
    bool web;
};

class OpenedAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(OpenedAddressTest, OnlyPlainHttpAndHttpsAddressesWithAHostAreOpened) {
    EXPECT_EQ(is_web_address(GetParam().url), GetParam().web) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, OpenedAddressTest,
    ::testing::Values(AddressCase{"https://example.com/a?b=c#d", true},
                      AddressCase{"http://example.com:8080", true}, AddressCase{"HTTPS://EXAMPLE.COM", true},
                      AddressCase{"https://[::1]:443/x", true},
                      // no host
                      AddressCase{"https://", false}, AddressCase{"https:///path", false},
                      AddressCase{"https://?q=1", false}, AddressCase{"https://#top", false},
                      AddressCase{"https://:443/", false}, AddressCase{"https://[::1/", false},
                      // user information, which can make an address read as another host
                      AddressCase{"https://trusted.example@evil.example/", false},
                      AddressCase{"https://user:pass@example.com", false},
                      AddressCase{"https://evil.example\\@trusted.example", false},
                      // control, blank and non-ASCII characters (U+2028, a full-width solidus)
                      AddressCase{"https://example.com/\x01", false},
                      AddressCase{"https://exa\tmple.com", false},
                      AddressCase{"https://example.com/a b", false},
                      AddressCase{"https://example.com\xE2\x80\xA8/x", false},
                      AddressCase{"https://example.com\xEF\xBC\x8F"
                                  "evil",
                                  false},
                      AddressCase{"https://example.com/\x7F", false},
                      // other schemes
                      AddressCase{"file:///etc/passwd", false}, AddressCase{"javascript:alert(1)", false},
                      AddressCase{"market://details?id=a", false}, AddressCase{"", false}));

}  // namespace
}  // namespace skyramp::testing
