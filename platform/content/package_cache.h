#pragma once
// Packages kept by hash in "packages/" of the data folder. Nothing enters it unverified; what it holds is
// hashed again the first time a run uses it.

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/content/content_hash.h"
#include "platform/content/file_writer.h"

namespace skyramp {

class PackageCacheWriter;

class PackageCache {
public:
    static constexpr size_t kept_packages = 2;

    /// Creates the folder if needed and removes partial files of processes that no longer run.
    explicit PackageCache(std::string folder, FileWriterFactory writers = open_posix_file_writer);

    [[nodiscard]] const std::string& folder() const { return folder_; }
    [[nodiscard]] std::string path_of(const ContentHash& hash) const;

    /// The path of the entry for `hash` once it verified in this run; a mismatch deletes the entry after one
    /// error line with the expected and the actual hash.
    [[nodiscard]] std::optional<std::string> verified_path(const ContentHash& hash);
    /// The entry verified most recently (at download or at first use), for the offline start.
    [[nodiscard]] std::optional<ContentHash> last_verified() const;
    /// Hashes of the complete entries, newest first.
    [[nodiscard]] std::vector<ContentHash> entries() const;
    /// Drops an entry (its archive was refused).
    void remove(const ContentHash& hash);

    /// Starts a download for `expected`; null after an error line when no temporary file can be made.
    [[nodiscard]] std::unique_ptr<PackageCacheWriter> begin(const ContentHash& expected);

private:
    friend class PackageCacheWriter;
    void remove_stale_partials();
    [[nodiscard]] std::vector<ContentHash> complete_entries() const;
    [[nodiscard]] std::vector<ContentHash> read_order() const;
    void write_order(const std::vector<ContentHash>& order) const;
    void mark_verified(const ContentHash& hash);
    void keep_newest();
    std::optional<std::string> commit(const ContentHash& hash, const std::string& temp);

    std::string folder_;
    FileWriterFactory writers_;
    mutable std::mutex mutex_;
    std::set<ContentHash> verified_this_run_;
    unsigned next_partial_ = 0;
};

/// One download on its way into the cache: bytes go to a temporary file beside the entries and into the
/// hash at once. Destroyed without a successful commit, it leaves nothing behind.
class PackageCacheWriter {
public:
    PackageCacheWriter(PackageCache& cache, ContentHash expected, std::string temp_path,
                       std::unique_ptr<FileWriter> file);
    ~PackageCacheWriter();
    PackageCacheWriter(const PackageCacheWriter&) = delete;
    PackageCacheWriter& operator=(const PackageCacheWriter&) = delete;

    /// False once a write failed; the error line comes with commit().
    bool write(const char* data, size_t size);
    /// The error line of a failed write, "" while all went well.
    [[nodiscard]] std::string failure() const;
    /// Checks the hash, syncs, renames into place and syncs the folder. The entry's path, or nullopt after
    /// one error line (write failure, or the expected and the actual hash).
    std::optional<std::string> commit();
    /// Closes and deletes the temporary file now (a failed or cancelled download).
    void discard();
    [[nodiscard]] const std::string& temp_path() const { return temp_path_; }

private:
    PackageCache& cache_;
    ContentHash expected_;
    std::string temp_path_;
    std::unique_ptr<FileWriter> file_;
    std::unique_ptr<class ContentHasher> hasher_;
    bool failed_ = false;
    bool committed_ = false;
    bool discarded_ = false;
};

}  // namespace skyramp
