#pragma once
// The cache writes downloads through this, so tests can make a disk fill up at a chosen byte.

#include <functional>
#include <memory>
#include <string>

namespace skyramp {

class FileWriter {
public:
    virtual ~FileWriter() = default;
    /// False on any failure (a full disk); `error()` then says why.
    virtual bool write(const char* data, size_t size) = 0;
    /// Flushes the file's data to the disk.
    virtual bool sync() = 0;
    virtual bool close() = 0;
    [[nodiscard]] virtual std::string error() const = 0;
};

/// Creates (truncates) the file at a path; null when it cannot be created.
using FileWriterFactory = std::function<std::unique_ptr<FileWriter>(const std::string& path)>;

/// The real one: POSIX open/write/fsync.
std::unique_ptr<FileWriter> open_posix_file_writer(const std::string& path);

}  // namespace skyramp
