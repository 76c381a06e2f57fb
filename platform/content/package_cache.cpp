// Downloads become cache entries only whole and verified; the order of verification is kept in a small
// file because file times are too coarse to tell two quick verifications apart.
#include "platform/content/package_cache.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/content/content_hasher.h"
#include "platform/content/deferred_log.h"

namespace skyramp {
namespace fs = std::filesystem;
namespace {

// Keeps packages as files named by their hash and lets a download in only after its bytes match
// that hash. begin() hands out a writer that fills a temporary file and hashes along; its commit()
// syncs the file and has the cache rename it, put it first in the order list and drop the oldest
// entries. Entries from earlier runs are hashed again in verified_path() before their path is
// given out. The mutex is not recursive: public methods that touch the entries take it, and the
// private helpers they call rely on it being held.
constexpr const char* order_file = "verified.list";
constexpr const char* partial_suffix = ".part";

// Signal 0 tests for existence without sending anything. A process of another user gives EPERM and
// still counts as alive; only ESRCH means gone. A pid of 0 or less would address process groups,
// so it is ruled out first.
bool process_alive(long pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

/// The process that writes a partial file "<hash>.<pid>.<n>.part", or 0.
long partial_owner(const std::string& file_name) {
    const size_t first = file_name.find('.');
    if (first == std::string::npos) return 0;
    try {
        // stol stops at the next dot, so "<hash>.4711.0.part" gives 4711. Text without a leading
        // number throws and ends as 0.
        return std::stol(file_name.substr(first + 1));
    } catch (const std::exception&) {
        return 0;
    }
}

// A rename is an entry in the folder, so the folder itself needs an fsync for the new name to
// survive a power loss.
bool sync_folder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

PackageCache::PackageCache(std::string folder, FileWriterFactory writers)
    : folder_(std::move(folder)), writers_(std::move(writers)) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) content_log::error("package cache: cannot create " + folder_ + ": " + ec.message());
    remove_stale_partials();
}

std::string PackageCache::path_of(const ContentHash& hash) const {
    return folder_ + "/" + hash.to_string();
}

void PackageCache::remove_stale_partials() {
    std::error_code ec;
    for (const auto& file : fs::directory_iterator(folder_, ec)) {
        const std::string name = file.path().filename().string();
        // An unreadable owner is 0, which counts as not alive, so such a partial is removed too.
        // Partials of running processes stay, as another instance may be writing them.
        if (!name.ends_with(partial_suffix) || process_alive(partial_owner(name))) continue;
        fs::remove(file.path(), ec);
        content_log::info("package cache: removed " + name + " left by an interrupted download");
    }
}

std::vector<ContentHash> PackageCache::entries() const {
    std::lock_guard lock(mutex_);
    return complete_entries();
}

// Listed entries come first, newest verification in front. Complete files that the list does not
// name follow, sorted by hash, so they are the first to go in keep_newest().
std::vector<ContentHash> PackageCache::complete_entries() const {
    std::vector<ContentHash> order = read_order();
    std::vector<ContentHash> unordered;
    std::error_code ec;
    for (const auto& file : fs::directory_iterator(folder_, ec)) {
        ContentHash hash;
        const std::string name = file.path().filename().string();
        // The length check skips the order file and the partials, whose names are not 32
        // characters long.
        if (name.size() != 32 || !ContentHash::try_parse(name, hash)) continue;
        if (std::find(order.begin(), order.end(), hash) == order.end()) unordered.push_back(hash);
    }
    std::sort(unordered.begin(), unordered.end());
    order.insert(order.end(), unordered.begin(), unordered.end());
    return order;
}

std::vector<ContentHash> PackageCache::read_order() const {
    std::vector<ContentHash> order;
    std::ifstream in(folder_ + "/" + order_file);
    std::string line;
    std::error_code ec;
    while (std::getline(in, line)) {
        ContentHash hash;
        // Lines whose file is gone are skipped, which is why remove() need not rewrite the list.
        // Of duplicates the first, newest one counts.
        if (line.size() == 32 && ContentHash::try_parse(line, hash) && fs::exists(path_of(hash), ec) &&
            std::find(order.begin(), order.end(), hash) == order.end())
            order.push_back(hash);
    }
    return order;
}

void PackageCache::write_order(const std::vector<ContentHash>& order) const {
    const std::string path = folder_ + "/" + order_file, temp = path + ".new";
    {
        // The inner block closes the stream, so its text is flushed before the rename puts the new
        // list in place.
        std::ofstream out(temp, std::ios::trunc);
        for (const ContentHash& hash : order) out << hash.to_string() << "\n";
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) content_log::error("package cache: cannot write " + path + ": " + ec.message());
}

std::optional<std::string> PackageCache::verified_path(const ContentHash& hash) {
    std::lock_guard lock(mutex_);
    const std::string path = path_of(hash);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    // Within one run an entry is hashed once; after that only its presence is checked.
    if (verified_this_run_.contains(hash)) return path;
    bool ok = false;
    const ContentHash actual = ContentHash::of_file(path, ok);
    if (!ok || actual != hash) {
        content_log::error("package cache: entry " + hash.to_string() + " has hash " + actual.to_string() +
                           ", expected " + hash.to_string() + "; removed");
        fs::remove(path, ec);
        return std::nullopt;
    }
    mark_verified(hash);
    return path;
}

std::optional<ContentHash> PackageCache::last_verified() const {
    std::lock_guard lock(mutex_);
    auto order = read_order();
    if (order.empty()) return std::nullopt;
    return order.front();
}

void PackageCache::remove(const ContentHash& hash) {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    fs::remove(path_of(hash), ec);
    // Without this, a file that later appears under the same hash would be accepted unhashed.
    verified_this_run_.erase(hash);
}

std::unique_ptr<PackageCacheWriter> PackageCache::begin(const ContentHash& expected) {
    std::lock_guard lock(mutex_);
    // The pid lets a later start tell abandoned partials from live ones, and the counter keeps two
    // downloads of the same package in this process apart.
    const std::string temp = folder_ + "/" + expected.to_string() + "." + std::to_string(::getpid()) + "." +
                             std::to_string(next_partial_++) + partial_suffix;
    auto file = writers_(temp);
    if (!file) {
        content_log::error("package cache: cannot create " + temp + ": " + std::strerror(errno));
        return nullptr;
    }
    return std::make_unique<PackageCacheWriter>(*this, expected, temp, std::move(file));
}

void PackageCache::mark_verified(const ContentHash& hash) {
    verified_this_run_.insert(hash);
    auto order = read_order();
    // Erasing first keeps the hash unique: with A, B, C listed, verifying C gives C, A, B.
    std::erase(order, hash);
    order.insert(order.begin(), hash);
    write_order(order);
}

// With two packages kept and the order D, A, B, this deletes B and writes D, A. commit() calls it
// after mark_verified(), so the new package is at the front and is not deleted.
void PackageCache::keep_newest() {
    auto entries = complete_entries();
    std::error_code ec;
    for (size_t i = kept_packages; i < entries.size(); ++i) {
        fs::remove(path_of(entries[i]), ec);
        verified_this_run_.erase(entries[i]);
    }
    entries.resize(std::min(entries.size(), kept_packages));
    write_order(entries);
}

std::optional<std::string> PackageCache::commit(const ContentHash& hash, const std::string& temp) {
    std::lock_guard lock(mutex_);
    const std::string path = path_of(hash);
    std::error_code ec;
    // Both names are in the same folder, so the rename replaces an existing entry in one step.
    fs::rename(temp, path, ec);
    if (ec || !sync_folder(folder_)) {
        content_log::error("package cache: cannot move " + temp +
                           " into place: " + (ec ? ec.message() : "sync failed"));
        return std::nullopt;
    }
    mark_verified(hash);
    keep_newest();
    return path;
}

PackageCacheWriter::PackageCacheWriter(PackageCache& cache, ContentHash expected, std::string temp_path,
                                       std::unique_ptr<FileWriter> file)
    : cache_(cache),
      expected_(expected),
      temp_path_(std::move(temp_path)),
      file_(std::move(file)),
      hasher_(std::make_unique<ContentHasher>()) {}

PackageCacheWriter::~PackageCacheWriter() {
    discard();
}

void PackageCacheWriter::discard() {
    // After a commit the temporary name has become the entry, and after an earlier discard there
    // is nothing left to close or delete.
    if (committed_ || discarded_) return;
    discarded_ = true;
    file_->close();
    std::error_code ec;
    fs::remove(temp_path_, ec);
}

bool PackageCacheWriter::write(const char* data, size_t size) {
    // A failure is final: the hash may already include bytes the file lacks, so later writes are
    // refused and commit() gives up.
    if (failed_ || discarded_) return false;
    hasher_->add(data, size);
    failed_ = !file_->write(data, size);
    return !failed_;
}

std::string PackageCacheWriter::failure() const {
    return failed_ ? "package cache: writing " + temp_path_ + " failed: " + file_->error() : "";
}

std::optional<std::string> PackageCacheWriter::commit() {
    if (failed_) {
        content_log::error(failure());
        return std::nullopt;
    }
    const ContentHash actual = hasher_->finish();
    if (actual != expected_) {
        content_log::error("package cache: downloaded package has hash " + actual.to_string() +
                           ", expected " + expected_.to_string() + "; discarded");
        return std::nullopt;
    }
    // The data must be on the disk before the rename, or a crash could leave a final name with
    // incomplete content.
    if (!file_->sync() || !file_->close()) {
        content_log::error("package cache: writing " + temp_path_ + " failed: " + file_->error());
        return std::nullopt;
    }
    auto path = cache_.commit(expected_, temp_path_);
    // When the cache could not take the file, this stays false and the destructor still cleans up.
    committed_ = path.has_value();
    return path;
}

}  // namespace skyramp
