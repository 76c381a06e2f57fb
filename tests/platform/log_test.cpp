/*
 * Checks what leaves the log: text handed to sinks is compared with its expected escaped form, and
 * a file sink that fails to write is watched through standard error. Sinks are attached through
 * handles held in local scope. Standard error is swapped for a scratch file at descriptor level
 * and put back before that file is read.
 */
#include "platform/store/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace skyramp {
namespace {

namespace fs = std::filesystem;

fs::path scratch_root() {
    const char* root = std::getenv("SKYRAMP_TEST_TMP");
    return root ? fs::path(root) : fs::temp_directory_path() / "skyramp-tests";
}

// [Text] every line is valid UTF-8: bytes that are not are written as \xNN, whole characters pass.
TEST(LogText, BytesThatAreNotUtf8AreEscapedAndCharactersPass) {
    // The last row splits its literal because a hex escape swallows following hex digits, and "a"
    // is one.
    const struct {
        const char* name;
        std::string text;
        std::string written;
    } rows[] = {
        {"ascii", "Coins: 400", "Coins: 400"},
        {"characters", "it's ü € \xF0\x9F\x98\x80", "it's ü € \xF0\x9F\x98\x80"},
        {"stray byte", "totalCar \xFF", "totalCar \\xFF"},
        {"character cut at the end", "'\xC3'", "'\\xC3'"},
        {"lead without continuation", "\xC3(", "\\xC3("},
        {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
        {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"lone continuation",
         "\x80"
         "a",
         "\\x80a"},
    };
    auto capture = std::make_shared<CaptureSink>();
    const auto attached = log::attach(capture);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        log::error(row.text);
        ASSERT_FALSE(capture->lines.empty());
        EXPECT_EQ(capture->lines.back().text, row.written);
        // Escapes are plain ASCII, so a second pass finds nothing to change.
        EXPECT_EQ(log::escape_non_utf8(row.written), row.written) << "escaped text is left as it is";
    }
}

// [File] a log file that cannot be written says so once on standard error and drops its lines; the
// other sinks still get every line and no caller sees a failure.
class StderrCapture {
public:
    // The process id keeps parallel test processes apart. Flushing first sends text already
    // buffered to the real standard error.
    StderrCapture() : path_(scratch_root() / ("log-stderr-" + std::to_string(getpid()))) {
        fs::create_directories(path_.parent_path());
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        std::FILE* file = std::fopen(path_.c_str(), "w");
        dup2(fileno(file), STDERR_FILENO);
        // Descriptor 2 now refers to the open file itself, so closing this handle loses nothing.
        std::fclose(file);
    }
    ~StderrCapture() {
        restore();
        fs::remove(path_);
    }
    std::string finish() {
        restore();
        std::ifstream in(path_);
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    // Runs from both finish and the destructor; saved_ at -1 makes the second call do nothing. The
    // flush must precede dup2, or buffered text would miss the file.
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    fs::path path_;
    int saved_ = -1;
};

TEST(LogFile, UnwritableFileSaysSoOnceOnStandardErrorAndOtherSinksGetEveryLine) {
    const fs::path missing_folder = scratch_root() / "log-no-such-folder" / "skyramp.log";
    fs::remove_all(missing_folder.parent_path());
    // The device opens but refuses writes, while the missing folder already fails at opening.
    for (const std::string& path : {std::string("/dev/full"), missing_folder.string()}) {
        SCOPED_TRACE(path);
        auto capture = std::make_shared<CaptureSink>();
        const auto attached_capture = log::attach(capture);
        StderrCapture stderr_capture;
        {
            // The inner scope lets go of the file sink before the captured text is read.
            const auto attached_file = log::attach(std::make_shared<FileSink>(path));
            for (int i = 0; i < 3; ++i) log::error("line " + std::to_string(i));
        }
        const std::string written = stderr_capture.finish();
        EXPECT_EQ(written,
                  "error: log file " + path + " cannot be written (" +
                      (path == "/dev/full" ? "No space left on device" : "No such file or directory") +
                      "); its lines are dropped for this run\n");
        EXPECT_EQ(capture->lines.size(), 3u);
    }
}

}  // namespace
}  // namespace skyramp
