// Plain POSIX file writes, with the errno text kept for the cache's error line.
#include "platform/content/file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace skyramp {
namespace {

// Writeback is started every few MiB while a download streams, so the fsync at its end waits only for the
// last piece instead of the whole package.
constexpr off_t writeback_step = 4 << 20;

void start_writeback(int fd, off_t from, off_t length) {
#ifdef __EMSCRIPTEN__
    // The browser's files are in memory until the page writes them to its storage.
    (void)fd, (void)from, (void)length;
#else
    ::sync_file_range(fd, from, length, SYNC_FILE_RANGE_WRITE);
#endif
}

class PosixFileWriter final : public FileWriter {
public:
    explicit PosixFileWriter(int fd) : fd_(fd) {}
    ~PosixFileWriter() override { close(); }

    bool write(const char* data, size_t size) override {
        while (size > 0) {
            const ssize_t n = ::write(fd_, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return fail();
            data += n;
            size -= static_cast<size_t>(n);
            written_ += n;
        }
        if (written_ - flushed_ >= writeback_step) {
            start_writeback(fd_, flushed_, written_ - flushed_);
            flushed_ = written_;
        }
        return true;
    }
    bool sync() override { return ::fsync(fd_) == 0 || fail(); }
    bool close() override {
        if (fd_ < 0) return true;
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 || fail();
    }
    [[nodiscard]] std::string error() const override { return error_; }

private:
    bool fail() {
        error_ = std::strerror(errno);
        return false;
    }
    int fd_;
    off_t written_ = 0;
    off_t flushed_ = 0;  // start of the range whose writeback was not started yet
    std::string error_;
};

}  // namespace

std::unique_ptr<FileWriter> open_posix_file_writer(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixFileWriter>(fd);
}

}  // namespace skyramp
