// The desktop's opener gets the address as one argument, untouched: no shell ever reads it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/backends/sdl_gl/link_opener.h"

namespace skyramp::testing {
namespace {

namespace fs = std::filesystem;

TEST(LinkOpenerTest, AddressReachesXdgOpenAsItsOnlyArgumentWithNothingExpanded) {
    const char* root = std::getenv("SKYRAMP_TEST_TMP");
    const fs::path dir = (root ? fs::path(root) : fs::temp_directory_path()) / "link-opener";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path fifo = dir / "arguments";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        // A stand-in opener that reports how many arguments it got and the first one.
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n%s\\n' \"$#\" \"$1\" > '" << fifo.string() << "'\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const std::string path = dir.string() + ":" + std::getenv("PATH");
    ASSERT_EQ(setenv("PATH", path.c_str(), 1), 0);

    const std::string url = "https://example.com/a;touch${IFS}x$(id)`id`&b=|c'\"";
    ASSERT_TRUE(open_with_desktop(url));
    std::ifstream in(fifo);  // blocks until the opener writes
    std::string count, argument;
    std::getline(in, count);
    std::getline(in, argument);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, url);
    EXPECT_FALSE(fs::exists(fs::current_path() / "x"));
}

}  // namespace
}  // namespace skyramp::testing
