/*
 * Gives each test a directory of its own and small helpers to write, read and list the files in
 * it. A TestFolder derives its path from the running test's name, and the free functions take
 * paths inside it and move contents as raw bytes.
 */
#pragma once
// A fresh folder per test under the build's test-tmp, removed afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace skyramp::testing {

class TestFolder {
public:
    TestFolder() {
        const char* root = std::getenv("SKYRAMP_TEST_TMP");
        // This is null when no test is running, so a TestFolder may only be built during one; a
        // fixture's members qualify.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Parameterised tests have slashes in their names, which would otherwise nest folders:
        // "Table/X.Y/dropped" becomes "Table_X.Y_dropped".
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::path(root ? root : "/tmp") / ("content-" + name);
        // A run that crashed never reached the destructor, so leftovers are cleared first.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TestFolder() { std::filesystem::remove_all(path_); }
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // A file that cannot be opened yields an empty string, just like an empty one.
    text << in.rdbuf();
    return text.str();
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes can be read back at
    // once.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// Every file under a folder, relative to it.
inline std::set<std::string> files_under(const std::filesystem::path& folder) {
    // Directories are entries too: a file "a/b" gives both "a" and "a/b".
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files.insert(std::filesystem::relative(entry.path(), folder).string());
    return files;
}

}  // namespace skyramp::testing
