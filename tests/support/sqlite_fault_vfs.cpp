/*
 * Puts a thin layer between SQLite and its default VFS that either returns an injected error or
 * forwards the call. The constructor registers the layer as the default; open() then places a
 * small header in front of the real file's state and hands SQLite the method table of this layer.
 * Each later file call finds the switches through the header's owner pointer, and VFS-wide calls
 * find them through pAppData. The switches are read at the time of the call, so a test can change
 * them while a database is open.
 */
#include "tests/support/sqlite_fault_vfs.h"

#include <cstdlib>

namespace skyramp::testing {

namespace {

// The real file's state lives right behind this header in the block SQLite allocates.
struct FaultFile {
    // Must stay the first member: SQLite only knows a pointer to this base, and as_fault() casts
    // that pointer back to the whole header.
    sqlite3_file base;
    SqliteFaultVfs* owner;
    // Records how the real file was opened, so it stays set after the owner's read-only switch is
    // cleared.
    bool read_only;
    // Adding one to `this` steps over the header to the real VFS's own file object. That memory
    // exists only because szOsFile reserves room for both.
    [[nodiscard]] sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

FaultFile* as_fault(sqlite3_file* file) {
    return reinterpret_cast<FaultFile*>(file);
}

SqliteFaultVfs* owner_of(sqlite3_vfs* vfs) {
    return static_cast<SqliteFaultVfs*>(vfs->pAppData);
}

// The WAL write lock is the first of the shared-memory locks.
constexpr int kWalWriteLock = 0;

}  // namespace

// The VFS callbacks, with access to the fault switches.
struct FaultVfsAccess {
    // A true result has already been counted as a failure, so the caller must return an error and
    // not forward the call.
    static bool fails(SqliteFaultVfs& vfs, SqliteCall call) {
        if (!vfs.io_error(call)) return false;
        ++vfs.failures_;
        return true;
    }
    static bool busy(SqliteFaultVfs& vfs) {
        if (!vfs.busy_) return false;
        ++vfs.failures_;
        return true;
    }

    // The real method table is null when the real open never succeeded, and then there is nothing
    // to close. No fault is injected here, so handles can be released whatever switches are set.
    static int close(sqlite3_file* file) {
        sqlite3_file* real = as_fault(file)->real();
        return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    }
    static int read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
        FaultFile* f = as_fault(file);
        if (fails(*f->owner, SqliteCall::read)) return SQLITE_IOERR_READ;
        return f->real()->pMethods->xRead(f->real(), data, amount, offset);
    }
    static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        FaultFile* f = as_fault(file);
        // Checked before the write error: with both faults set, SQLite sees SQLITE_FULL and one
        // failure is counted, not two.
        if (f->owner->disk_full_) {
            ++f->owner->failures_;
            return SQLITE_FULL;
        }
        if (fails(*f->owner, SqliteCall::write)) return SQLITE_IOERR_WRITE;
        return f->real()->pMethods->xWrite(f->real(), data, amount, offset);
    }
    static int truncate(sqlite3_file* file, sqlite3_int64 size) {
        FaultFile* f = as_fault(file);
        if (fails(*f->owner, SqliteCall::truncate)) return SQLITE_IOERR_TRUNCATE;
        return f->real()->pMethods->xTruncate(f->real(), size);
    }
    static int sync(sqlite3_file* file, int flags) {
        FaultFile* f = as_fault(file);
        if (fails(*f->owner, SqliteCall::sync)) return SQLITE_IOERR_FSYNC;
        return f->real()->pMethods->xSync(f->real(), flags);
    }
    static int file_size(sqlite3_file* file, sqlite3_int64* size) {
        FaultFile* f = as_fault(file);
        if (fails(*f->owner, SqliteCall::file_size)) return SQLITE_IOERR_FSTAT;
        return f->real()->pMethods->xFileSize(f->real(), size);
    }
    static int lock(sqlite3_file* file, int level) {
        FaultFile* f = as_fault(file);
        if (fails(*f->owner, SqliteCall::lock)) return SQLITE_IOERR_LOCK;
        // Shared locks rank below RESERVED, so readers still get in while the database counts as
        // busy; RESERVED, PENDING and EXCLUSIVE are refused.
        if (level >= SQLITE_LOCK_RESERVED && busy(*f->owner)) return SQLITE_BUSY;
        return f->real()->pMethods->xLock(f->real(), level);
    }
    static int unlock(sqlite3_file* file, int level) {
        sqlite3_file* real = as_fault(file)->real();
        return real->pMethods->xUnlock(real, level);
    }
    static int check_reserved_lock(sqlite3_file* file, int* out) {
        sqlite3_file* real = as_fault(file)->real();
        return real->pMethods->xCheckReservedLock(real, out);
    }
    static int file_control(sqlite3_file* file, int op, void* arg) {
        sqlite3_file* real = as_fault(file)->real();
        return real->pMethods->xFileControl(real, op, arg);
    }
    static int sector_size(sqlite3_file* file) {
        sqlite3_file* real = as_fault(file)->real();
        return real->pMethods->xSectorSize(real);
    }
    static int device_characteristics(sqlite3_file* file) {
        sqlite3_file* real = as_fault(file)->real();
        return real->pMethods->xDeviceCharacteristics(real);
    }
    static int shm_map(sqlite3_file* file, int page, int page_size, int extend, void volatile** out) {
        FaultFile* f = as_fault(file);
        if (fails(*f->owner, SqliteCall::shm_map)) return SQLITE_IOERR_SHMMAP;
        // The shared-memory file beside a read-only database cannot be made in a read-only folder.
        if (f->read_only && f->owner->read_only_) return SQLITE_CANTOPEN;
        return f->real()->pMethods->xShmMap(f->real(), page, page_size, extend, out);
    }
    // In WAL mode writers exclude each other through shared memory, not through lock(), so busy
    // has to be injected here too. Only taking the exclusive lock at offset 0 is refused; shared
    // locks, locks at other offsets and unlocking go through, so readers carry on.
    static int shm_lock(sqlite3_file* file, int offset, int n, int flags) {
        FaultFile* f = as_fault(file);
        const bool takes_write_lock =
            (flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_EXCLUSIVE) && offset == kWalWriteLock;
        if (takes_write_lock && busy(*f->owner)) return SQLITE_BUSY;
        return f->real()->pMethods->xShmLock(f->real(), offset, n, flags);
    }
    static void shm_barrier(sqlite3_file* file) {
        sqlite3_file* real = as_fault(file)->real();
        real->pMethods->xShmBarrier(real);
    }
    static int shm_unmap(sqlite3_file* file, int delete_flag) {
        sqlite3_file* real = as_fault(file)->real();
        return real->pMethods->xShmUnmap(real, delete_flag);
    }
    static int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
        sqlite3_file* real = as_fault(file)->real();
        return real->pMethods->xFetch(real, offset, amount, out);
    }
    static int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
        sqlite3_file* real = as_fault(file)->real();
        return real->pMethods->xUnfetch(real, offset, page);
    }

    // Only declared here, because open() needs its address; the table is filled below, once the
    // callbacks it lists are declared.
    static const sqlite3_io_methods methods;

    // A null name, which SQLite uses for temporary files, and a failed query both count as not
    // existing.
    static bool exists(sqlite3_vfs* real, const char* name) {
        int found = 0;
        return name && real->xAccess(real, name, SQLITE_ACCESS_EXISTS, &found) == SQLITE_OK && found;
    }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
        SqliteFaultVfs& owner = *owner_of(vfs);
        FaultFile* f = as_fault(file);
        // SQLite calls xClose after a failed open if this pointer is set, so it stays null until
        // the real open has succeeded. The header is filled in before the first return for the
        // same reason.
        f->base.pMethods = nullptr;
        f->owner = &owner;
        f->read_only = false;
        f->real()->pMethods = nullptr;
        if (fails(owner, SqliteCall::open)) return SQLITE_CANTOPEN;
        // Imitates a read-only folder. An existing file asked for with READWRITE | CREATE is
        // opened with READONLY instead, its other flags unchanged; a missing one cannot be
        // created, which counts as a failure.
        if (owner.read_only_ && (flags & SQLITE_OPEN_READWRITE)) {
            if (!exists(owner.real_, name)) {
                ++owner.failures_;
                return SQLITE_CANTOPEN;
            }
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        int real_flags = 0;
        const int result = owner.real_->xOpen(owner.real_, name, f->real(), flags, &real_flags);
        // SQLite learns from these flags that it got a read-only file although it asked for a
        // writable one.
        if (out_flags) *out_flags = real_flags;
        if (result != SQLITE_OK) return result;
        // Uses the flags the real VFS granted, not those requested, since it may fall back to
        // read-only by itself.
        f->read_only = (real_flags & SQLITE_OPEN_READONLY) != 0;
        f->base.pMethods = &methods;
        return SQLITE_OK;
    }
    static int remove(sqlite3_vfs* vfs, const char* name, int sync_dir) {
        SqliteFaultVfs& owner = *owner_of(vfs);
        if (owner.read_only_) return SQLITE_IOERR_DELETE;
        return owner.real_->xDelete(owner.real_, name, sync_dir);
    }
    static int access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
        sqlite3_vfs* real = owner_of(vfs)->real_;
        const int result = real->xAccess(real, name, flags, out);
        // Only the question whether a file is writable gets a changed answer; existence checks
        // still report the real state.
        if (result == SQLITE_OK && flags == SQLITE_ACCESS_READWRITE && owner_of(vfs)->read_only_) *out = 0;
        return result;
    }
    static int full_pathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
        sqlite3_vfs* real = owner_of(vfs)->real_;
        return real->xFullPathname(real, name, size, out);
    }
    static int randomness(sqlite3_vfs* vfs, int size, char* out) {
        sqlite3_vfs* real = owner_of(vfs)->real_;
        return real->xRandomness(real, size, out);
    }
    // Reports the whole requested time as slept without waiting, so SQLite's busy handling runs
    // through its retries at once and slept_us() shows how long it would have waited.
    static int sleep(sqlite3_vfs* vfs, int microseconds) {
        owner_of(vfs)->slept_us_ += microseconds;
        return microseconds;
    }
    static int current_time(sqlite3_vfs* vfs, double* out) {
        sqlite3_vfs* real = owner_of(vfs)->real_;
        return real->xCurrentTime(real, out);
    }
    static int last_error(sqlite3_vfs* vfs, int size, char* out) {
        sqlite3_vfs* real = owner_of(vfs)->real_;
        return real->xGetLastError(real, size, out);
    }
    static int current_time_int64(sqlite3_vfs* vfs, sqlite3_int64* out) {
        sqlite3_vfs* real = owner_of(vfs)->real_;
        return real->xCurrentTimeInt64(real, out);
    }
};

// The initializer is positional, so the order must match sqlite3_io_methods. Version 3 tells
// SQLite that the shared-memory calls and the fetch pair are present.
const sqlite3_io_methods FaultVfsAccess::methods = {
    3,
    &FaultVfsAccess::close,
    &FaultVfsAccess::read,
    &FaultVfsAccess::write,
    &FaultVfsAccess::truncate,
    &FaultVfsAccess::sync,
    &FaultVfsAccess::file_size,
    &FaultVfsAccess::lock,
    &FaultVfsAccess::unlock,
    &FaultVfsAccess::check_reserved_lock,
    &FaultVfsAccess::file_control,
    &FaultVfsAccess::sector_size,
    &FaultVfsAccess::device_characteristics,
    &FaultVfsAccess::shm_map,
    &FaultVfsAccess::shm_lock,
    &FaultVfsAccess::shm_barrier,
    &FaultVfsAccess::shm_unmap,
    &FaultVfsAccess::fetch,
    &FaultVfsAccess::unfetch,
};

// The default VFS is looked up before this one is registered; afterwards the lookup would return
// this object, and forwarding would call itself.
SqliteFaultVfs::SqliteFaultVfs() : real_(sqlite3_vfs_find(nullptr)) {
    if (!real_ || real_->iVersion < 2) std::abort();  // the shim forwards the version-2 calls
    vfs_.iVersion = 2;
    // SQLite allocates this many bytes per file: the header followed by whatever the real VFS
    // needs. Too small a value would let the real VFS write past the block.
    vfs_.szOsFile = static_cast<int>(sizeof(FaultFile)) + real_->szOsFile;
    vfs_.mxPathname = real_->mxPathname;
    vfs_.zName = "skyramp-fault";
    vfs_.pAppData = this;
    vfs_.xOpen = &FaultVfsAccess::open;
    vfs_.xDelete = &FaultVfsAccess::remove;
    vfs_.xAccess = &FaultVfsAccess::access;
    vfs_.xFullPathname = &FaultVfsAccess::full_pathname;
    vfs_.xRandomness = &FaultVfsAccess::randomness;
    vfs_.xSleep = &FaultVfsAccess::sleep;
    vfs_.xCurrentTime = &FaultVfsAccess::current_time;
    vfs_.xGetLastError = &FaultVfsAccess::last_error;
    vfs_.xCurrentTimeInt64 = &FaultVfsAccess::current_time_int64;
    sqlite3_vfs_register(&vfs_, 1);
}

// Connections opened through this VFS must be closed before, since their files and pAppData point
// to this object. Registering the real VFS again makes it the default once more.
SqliteFaultVfs::~SqliteFaultVfs() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
}

// The sleep and failure counters keep their values, so a test can still read them after healing.
// Files already opened read-only stay so until they are opened again.
void SqliteFaultVfs::heal() {
    disk_full_ = read_only_ = busy_ = false;
    io_errors_.fill(false);
}

}  // namespace skyramp::testing
