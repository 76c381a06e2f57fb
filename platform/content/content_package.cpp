// Every rule a package must pass is checked when it opens, so the game never meets a half-good package.
#include "platform/content/content_package.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <map>
#include <set>

#include "platform/content/deferred_log.h"
#include "platform/content/zip_directory.h"

namespace skyramp {
namespace {

// 64 KiB, the most read_locked asks libzip for in one call.
constexpr size_t read_chunk = 64 << 10;

std::string zip_error_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied into a string because zip_error_fini releases the text that libzip returned.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

/// Why an entry name could reach outside the package or be read differently elsewhere, or "".
std::string name_fault(const std::string& name) {
    if (name.empty()) return "an empty entry name";
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return "a control character in an entry name";
    // The control character test comes first, so the names quoted in messages from here on cannot
    // split a log line.
    if (name.find('\\') != std::string::npos) return "a \"\\\" in entry name \"" + name + "\"";
    if (name.front() == '/') return "absolute entry name \"" + name + "\"";
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        return "drive letter in entry name \"" + name + "\"";
    size_t start = 0;
    // The <= lets a trailing slash give one last empty part: for "a/" start becomes 2, equal to
    // the size, and the empty part is refused. Directory entries are therefore refused too.
    while (start <= name.size()) {
        const size_t slash = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, slash - start);
        if (part == "..") return "\"..\" in entry name \"" + name + "\"";
        if (part.empty() || part == ".") return "empty or \".\" part in entry name \"" + name + "\"";
        start = slash + 1;
    }
    return "";
}

bool is_link_or_special(zip* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
    if (system != ZIP_OPSYS_UNIX) return false;
    // Unix archivers keep the file mode in the upper 16 bits. A symbolic link with mode 0120777
    // leaves 0120000 after the mask and is refused; a type of 0 means none was recorded and
    // passes.
    const mode_t type = (attributes >> 16) & S_IFMT;
    return type != 0 && type != S_IFREG;
}

std::optional<std::vector<std::string>> names_of_file(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        // The open may have worked and only fstat failed, so the descriptor still has to be
        // closed.
        if (fd >= 0) ::close(fd);
        error = "cannot be read";
        return std::nullopt;
    }
    auto reader = [fd](uint64_t offset, size_t size, char* out) {
        // A short read counts as a failure, so the parser never works on a partly filled buffer.
        return ::pread(fd, out, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
    };
    auto names = read_zip_names(reader, static_cast<uint64_t>(info.st_size), error);
    ::close(fd);
    return names;
}

std::optional<std::vector<std::string>> names_of_memory(const std::string& bytes, std::string& error) {
    auto reader = [&bytes](uint64_t offset, size_t size, char* out) {
        if (offset + size > bytes.size()) return false;
        std::copy_n(bytes.data() + offset, size, out);
        return true;
    };
    return read_zip_names(reader, bytes.size(), error);
}

/// Rules on the names alone, before libzip sees the archive (it would report a duplicate only vaguely).
std::optional<std::string> names_refusal(const std::vector<std::string>& names) {
    if (names.size() > ContentPackage::max_entries) return "more than 4096 entries";
    // Holds views into names, so that vector must not change while the set is in use.
    std::set<std::string_view> seen;
    for (const std::string& name : names) {
        if (auto fault = name_fault(name); !fault.empty()) return fault;
        if (!seen.insert(name).second) return "duplicate entry name \"" + name + "\"";
    }
    return std::nullopt;
}

// Logs the rule that was broken and returns null, so callers can end with a single return.
std::shared_ptr<ContentPackage> refuse(const std::string& name, const std::string& rule) {
    content_log::error("package " + name + " refused: " + rule);
    return nullptr;
}

}  // namespace

// Takes ownership of the archive. For a package opened from memory, the shared string keeps alive
// the bytes that libzip reads from.
ContentPackage::ContentPackage(zip* archive, std::string name, std::shared_ptr<std::string> memory)
    : archive_(archive), name_(std::move(name)), memory_(std::move(memory)) {}

ContentPackage::~ContentPackage() {
    // zip_discard closes without writing anything back. The pointer is null once unload has run.
    if (archive_) zip_discard(archive_);
}

std::shared_ptr<ContentPackage> ContentPackage::open_file(const std::string& path, std::string name) {
    std::string error;
    auto raw_names = names_of_file(path, error);
    if (!raw_names) return refuse(name, error);
    if (auto rule = names_refusal(*raw_names)) return refuse(name, *rule);
    int code = 0;
    zip* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) return refuse(name, "not a zip archive (" + zip_error_text(code) + ")");
    // From here the package owns the archive, so a refusal in checked also closes it.
    return checked(std::shared_ptr<ContentPackage>(new ContentPackage(archive, std::move(name), nullptr)),
                   std::move(*raw_names));
}

std::shared_ptr<ContentPackage> ContentPackage::open_memory(std::string bytes, std::string name) {
    std::string error;
    // Must run before the bytes are moved into the shared string below.
    auto raw_names = names_of_memory(bytes, error);
    if (!raw_names) return refuse(name, error);
    if (auto rule = names_refusal(*raw_names)) return refuse(name, *rule);
    auto memory = std::make_shared<std::string>(std::move(bytes));
    zip_error_t zip_error;
    zip_error_init(&zip_error);
    // The 0 tells libzip not to free the buffer. It does not copy it either, so the string must
    // live as long as the archive.
    zip_source_t* source = zip_source_buffer_create(memory->data(), memory->size(), 0, &zip_error);
    zip* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zip_error) : nullptr;
    if (!archive) {
        // libzip takes over the source only when the open succeeds; after a failure it still
        // belongs to the caller.
        if (source) zip_source_free(source);
        const std::string why = zip_error_strerror(&zip_error);
        zip_error_fini(&zip_error);
        return refuse(name, "not a zip archive (" + why + ")");
    }
    zip_error_fini(&zip_error);
    return checked(std::shared_ptr<ContentPackage>(new ContentPackage(archive, std::move(name), memory)),
                   std::move(*raw_names));
}

std::shared_ptr<ContentPackage> ContentPackage::checked(std::shared_ptr<ContentPackage> package,
                                                        std::vector<std::string> names) {
    package->entries_ = std::move(names);
    if (auto rule = package->refusal()) return refuse(package->name_, *rule);
    return package;
}

// Checks the declared sizes of the whole package first, then decompresses each entry, and reads
// the index last. That order refuses an oversized package before any of its data is inflated.
std::optional<std::string> ContentPackage::refusal() {
    std::lock_guard lock(mutex_);
    // The names come from a separate reader and are matched to libzip's entries by position, so
    // both must agree on the count.
    if (zip_get_num_entries(archive_, 0) != static_cast<zip_int64_t>(entries_.size()))
        return "central directory is damaged";
    uint64_t total = 0;
    for (zip_uint64_t i = 0; i < entries_.size(); ++i) {
        const std::string& entry = entries_[i];
        // The position in the name list doubles as libzip's index, which read_locked relies on.
        positions_.emplace(entry, i);
        if (is_link_or_special(archive_, i))
            return "entry \"" + entry + "\" is a symbolic link or special file";
        zip_stat_t info;
        if (zip_stat_index(archive_, i, 0, &info) != 0) return "entry \"" + entry + "\" has no size";
        if (info.size > max_entry_bytes) return "entry \"" + entry + "\" is larger than 64 MiB";
        total += info.size;
        if (total > max_total_bytes) return "entries larger than 512 MiB in all";
        // Multiplying avoids a division by zero: an empty entry passes as 0 > 0 is false, while
        // one that declares data from 0 compressed bytes is refused. At 200:1, 1000 compressed
        // bytes may declare up to 200000.
        if (info.size > info.comp_size * max_ratio)
            return "entry \"" + entry + "\" declares a compression ratio over 200:1";
    }
    std::string error;
    // The content is thrown away; reading to the end makes libzip check the checksum, so damage
    // shows up at opening and not in the middle of a game.
    for (const std::string& entry : entries_)
        if (!read_locked(entry, error)) return error;
    return index_refusal();
}

// The index is optional, and a package without one passes. Called with mutex_ held and after
// positions_ is filled, because it looks up entries by name.
std::optional<std::string> ContentPackage::index_refusal() {
    if (!has_entry(PackageIndex::entry_name)) return std::nullopt;
    std::string error;
    auto text = read_locked(PackageIndex::entry_name, error);
    auto index = text ? PackageIndex::parse(*text, error) : std::nullopt;
    if (!index) return error;
    for (const auto& [scene, entry] : index->scenes())
        if (!has_entry(entry)) return "index names entry \"" + entry + "\" that the package lacks";
    // Stored only after every scene's entry was found, so a refused index is never kept.
    index_ = std::move(*index);
    return std::nullopt;
}

// The caller must hold mutex_, since the archive handle is shared and unload can close it. A
// failure is described in error and not logged, which leaves the wording to the caller.
std::optional<std::string> ContentPackage::read_locked(const std::string& entry, std::string& error) const {
    if (!archive_) {
        error = "package " + name_ + " is unloaded";
        return std::nullopt;
    }
    auto it = positions_.find(entry);
    if (it == positions_.end()) {
        error = "no entry \"" + entry + "\"";
        return std::nullopt;
    }
    const zip_uint64_t index = it->second;
    zip_stat_t info;
    // The size is fetched before opening because the loop below needs it as its limit.
    zip_file_t* file =
        zip_stat_index(archive_, index, 0, &info) == 0 ? zip_fopen_index(archive_, index, 0) : nullptr;
    if (!file) {
        error = "entry \"" + entry + "\" cannot be opened (" + zip_strerror(archive_) + ")";
        return std::nullopt;
    }
    std::string bytes;
    std::string chunk(read_chunk, '\0');
    zip_int64_t n = 0;
    // One byte past the declared size is enough to tell an entry that inflates beyond it.
    while (bytes.size() <= info.size && (n = zip_fread(file, chunk.data(), chunk.size())) > 0)
        bytes.append(chunk.data(), static_cast<size_t>(n));
    // A negative count is a read or checksum error and is reported first. Otherwise the length
    // must match exactly, which catches entries that are too short as well as too long.
    std::string why;
    if (n < 0)
        why = "entry \"" + entry + "\" is damaged (" + zip_file_strerror(file) + ")";
    else if (bytes.size() != info.size)
        why = "entry \"" + entry + "\" does not match its declared size";
    // Closed only after zip_file_strerror has read its message from the open file.
    zip_fclose(file);
    if (why.empty()) return bytes;
    error = why;
    return std::nullopt;
}

// Tells only whether the package was opened with this entry: unload leaves positions_ alone, so
// this can be true while read fails.
bool ContentPackage::has_entry(const std::string& entry) const {
    return positions_.contains(entry);
}

// Takes the lock for the whole read, so threads reading the same package wait for each other and
// unload cannot close the archive halfway.
std::optional<std::string> ContentPackage::read(const std::string& entry) const {
    std::lock_guard lock(mutex_);
    std::string error;
    auto bytes = read_locked(entry, error);
    if (!bytes) content_log::error("package " + name_ + ": " + error);
    return bytes;
}

std::shared_ptr<PackageManifest> ContentPackage::load_manifest(std::string& error) {
    std::lock_guard lock(mutex_);
    auto text = read_locked(PackageManifest::object_name, error);
    if (!text) {
        // Separates an entry that exists but could not be read, as after unload, from one the
        // package never had.
        error = has_entry(PackageManifest::object_name)
                    ? "package " + name_ + ": " + error
                    : "package " + name_ + " has no " + PackageManifest::object_name;
        return nullptr;
    }
    auto manifest = PackageManifest::parse(*text, error);
    if (!manifest) return nullptr;
    // The package keeps a share of the manifest so that unload can release it later. Each call
    // parses again and adds another object.
    loaded_objects_.push_back(std::make_shared<PackageManifest>(std::move(*manifest)));
    return loaded_objects_.back();
}

// With loaded_objects true, manifests already handed out are released even while callers still
// hold them; with false, the package only drops its own share. A second call finds nothing left to
// do.
void ContentPackage::unload(bool loaded_objects) {
    std::lock_guard lock(mutex_);
    // The archive goes before memory_, because libzip may still refer to those bytes until it is
    // closed.
    if (archive_) zip_discard(archive_);
    archive_ = nullptr;
    memory_.reset();
    if (loaded_objects)
        for (auto& object : loaded_objects_) object->release();
    loaded_objects_.clear();
}

bool ContentPackage::loaded() const {
    std::lock_guard lock(mutex_);
    return archive_ != nullptr;
}

}  // namespace skyramp
