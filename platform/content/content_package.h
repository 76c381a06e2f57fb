#pragma once
// A content package: a zip archive read in place (never extracted), checked entry by entry when opened.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/content/package_index.h"
#include "platform/content/package_manifest.h"

struct zip;

namespace skyramp {

class ContentPackage {
public:
    static constexpr size_t max_entries = 4096;
    static constexpr uint64_t max_entry_bytes = 64ull << 20;
    static constexpr uint64_t max_total_bytes = 512ull << 20;
    static constexpr uint64_t max_ratio = 200;

    /// Opens a package file; null after one error line naming `name` and the rule it breaks.
    [[nodiscard]] static std::shared_ptr<ContentPackage> open_file(const std::string& path, std::string name);
    /// The same for a package held in memory (the small manifest package).
    [[nodiscard]] static std::shared_ptr<ContentPackage> open_memory(std::string bytes, std::string name);
    ~ContentPackage();
    ContentPackage(const ContentPackage&) = delete;
    ContentPackage& operator=(const ContentPackage&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const std::vector<std::string>& entry_names() const { return entries_; }
    [[nodiscard]] bool has_entry(const std::string& entry) const;
    /// The bytes of an entry, or nullopt after an error line (unknown entry, unloaded, damaged).
    [[nodiscard]] std::optional<std::string> read(const std::string& entry) const;

    /// The scenes the package provides (empty for a package without "index.json").
    [[nodiscard]] const PackageIndex& index() const { return index_; }
    [[nodiscard]] std::vector<std::string> scene_paths() const { return index_.scene_paths(); }

    /// Reads the manifest object; null with `error` set when the package has none or it is malformed.
    /// The manifest counts as an object loaded from this package.
    [[nodiscard]] std::shared_ptr<PackageManifest> load_manifest(std::string& error);

    /// Closes the archive; with `loaded_objects`, manifests read from it are released too.
    void unload(bool loaded_objects);
    [[nodiscard]] bool loaded() const;

private:
    ContentPackage(zip* archive, std::string name, std::shared_ptr<std::string> memory);
    static std::shared_ptr<ContentPackage> checked(std::shared_ptr<ContentPackage> package,
                                                   std::vector<std::string> names);
    [[nodiscard]] std::optional<std::string> refusal();
    [[nodiscard]] std::optional<std::string> index_refusal();
    [[nodiscard]] std::optional<std::string> read_locked(const std::string& entry, std::string& error) const;

    mutable std::mutex mutex_;
    zip* archive_;
    std::string name_;
    std::shared_ptr<std::string> memory_;  // backing bytes of an in-memory package
    std::vector<std::string> entries_;
    std::map<std::string, uint64_t> positions_;  // entry name -> archive index
    PackageIndex index_;
    std::vector<std::shared_ptr<PackageManifest>> loaded_objects_;
};

}  // namespace skyramp
