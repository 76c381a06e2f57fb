#pragma once
// A SQLite VFS that wraps the default one and fails the calls a test chooses: a full disk, an I/O error of
// one kind of call, a read-only file in a read-only folder, a lock another process holds. While it is
// installed it is the default VFS, so the code under test opens its files through it unchanged. Its sleep
// only counts: a busy wait costs no wall-clock time.

#include <sqlite3.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace skyramp::testing {

/// The kinds of VFS call an I/O error can be injected into.
enum class SqliteCall { open, read, write, truncate, sync, file_size, lock, shm_map, count_ };

class SqliteFaultVfs {
public:
    /// Becomes the default VFS; the previous default is restored when this is destroyed.
    SqliteFaultVfs();
    ~SqliteFaultVfs();
    SqliteFaultVfs(const SqliteFaultVfs&) = delete;
    SqliteFaultVfs& operator=(const SqliteFaultVfs&) = delete;

    /// Every write and truncation fails as on a full disk (SQLITE_FULL).
    void set_disk_full(bool on) { disk_full_ = on; }
    /// Every call of `call` fails with an I/O error; a second call clears it.
    void set_io_error(SqliteCall call, bool on) { io_errors_[static_cast<std::size_t>(call)] = on; }
    /// Files that exist open read-only, and files that do not cannot be created: a read-only data folder.
    void set_read_only(bool on) { read_only_ = on; }
    /// Write locks are held elsewhere: every attempt to take one is busy.
    void set_busy(bool on) { busy_ = on; }
    /// Clears every fault.
    void heal();

    /// Microseconds SQLite asked to sleep (busy waits) since installation.
    [[nodiscard]] std::int64_t slept_us() const { return slept_us_; }
    /// Calls that failed because of an injected fault.
    [[nodiscard]] int failures() const { return failures_; }

private:
    friend struct FaultVfsAccess;
    [[nodiscard]] bool io_error(SqliteCall call) const { return io_errors_[static_cast<std::size_t>(call)]; }

    sqlite3_vfs vfs_{};
    sqlite3_vfs* real_ = nullptr;
    bool disk_full_ = false;
    bool read_only_ = false;
    bool busy_ = false;
    std::array<bool, static_cast<std::size_t>(SqliteCall::count_)> io_errors_{};
    std::int64_t slept_us_ = 0;
    int failures_ = 0;
};

}  // namespace skyramp::testing
