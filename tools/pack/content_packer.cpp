// The gameplay package carries exactly what the levels need: each level scene and every prefab the game's
// loader asked for while reading it.
#include "tools/pack/content_packer.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/game_components.h"
#include "platform/anim/animator.h"
#include "platform/content/package_index.h"
#include "platform/content/package_manifest.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_reader.h"
#include "tools/pack/reproducible_zip.h"

namespace skyramp {
namespace fs = std::filesystem;
namespace {

// Level scenes are named by their number: pack_content loads "1" to "10", and a missing one stops
// the build with "scenes/N.json: cannot be read".
constexpr int level_count = 10;
constexpr const char* gameplay_name = "gameplay";
constexpr const char* manifest_package_name = "AssetBundles";
constexpr const char* version_file_name = "Version.txt";

// Gives the file's bytes, or nullopt when it cannot be opened; an empty file gives an empty
// string, not nullopt. Binary mode keeps line endings as they are, so the packed bytes and their
// hash match the source.
std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The animation controllers the objects name; animators read them from the scene sources when they play.
void collect_controllers(const std::vector<std::unique_ptr<GameObject>>& roots,
                         std::set<std::string>& names) {
    for (const auto& root : roots) {
        for (const Animator* animator : root->get_components_in_children<Animator>())
            if (!animator->controller.empty()) names.insert(animator->controller);
    }
}

/// Reads one scene with the game's loader; the prefabs it used land in `prefabs` (name -> bytes), the
/// animation controllers its objects name in `controllers`.
std::string load_scene(const fs::path& scenes, const std::string& name, std::string& bytes,
                       std::map<std::string, std::string>& prefabs, std::set<std::string>& controllers) {
    const std::string label = "scenes/" + name + ".json";
    auto text = read_file(scenes / (name + ".json"));
    if (!text) return label + ": cannot be read";
    // With exceptions turned off, a syntax error comes back as a discarded value and can be
    // returned as a message.
    const auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded()) return label + ": not valid JSON";
    // The lookup holds references to `scenes` and `prefabs`, so it may be used only while this
    // call runs.
    PrefabLookup lookup = [&](const std::string& prefab, std::string& prefab_label,
                              std::string& error) -> std::optional<nlohmann::json> {
        prefab_label = "scenes/prefabs/" + prefab + ".json";
        auto prefab_text = read_file(scenes / "prefabs" / (prefab + ".json"));
        if (!prefab_text) {
            error = "unknown prefab \"" + prefab + "\"";
            return std::nullopt;
        }
        auto prefab_doc = nlohmann::json::parse(*prefab_text, nullptr, false);
        if (prefab_doc.is_discarded()) {
            error = prefab_label + ": not valid JSON";
            return std::nullopt;
        }
        // Stored only once the text has parsed, and as the source text rather than a new dump, so
        // the package carries the file unchanged. A prefab used again replaces its entry under the
        // same name.
        prefabs[prefab] = std::move(*prefab_text);
        return prefab_doc;
    };
    SceneReadResult result = read_scene(doc, label, lookup);
    // The objects go away with `result` at the end of this function; the names copied here are
    // what is left of them.
    collect_controllers(result.roots, controllers);
    bytes = std::move(*text);
    return result.error;
}

// Writes beside the target and renames at the end: "gameplay" is first "gameplay.new". If the zip
// cannot be written, an existing file at `path` is left as it was.
bool write_package(const ReproducibleZip& zip, const fs::path& path, std::string& error) {
    const fs::path temp = path.string() + ".new";
    if (!zip.write(temp.string(), error)) return false;
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) error = "cannot write " + path.string() + ": " + ec.message();
    return !ec;
}

void register_components_once() {
    static std::once_flag once;
    std::call_once(once, [] { register_game_components(ComponentRegistry::global()); });
}

}  // namespace

// Reads all sources before it writes anything, so a refused scene leaves the output folder
// untouched. The gameplay package is written first, because the manifest and Version.txt both
// carry the hash of that finished file.
PackResult pack_content(const PackOptions& options) {
    register_components_once();
    PackResult result;
    const fs::path scenes(options.scenes_dir), out(options.out_dir);
    ReproducibleZip gameplay;
    PackageIndex index;
    std::map<std::string, std::string> prefabs;
    std::set<std::string> controllers;
    for (int level = 1; level <= level_count; ++level) {
        const std::string name = std::to_string(level);
        std::string bytes;
        result.error = load_scene(scenes, name, bytes, prefabs, controllers);
        if (!result.error.empty()) return result;
        gameplay.add("scenes/" + name + ".json", std::move(bytes));
        // The index leads from scene name to entry, as "3" to "scenes/3.json"; the entry name must
        // be the one given to gameplay.add.
        index.add(name, "scenes/" + name + ".json");
    }
    // `prefabs` was filled across all levels, so a prefab that several of them use is packed once.
    for (auto& [name, bytes] : prefabs) gameplay.add("prefabs/" + name + ".json", std::move(bytes));
    for (const std::string& controller : controllers) {
        const std::string entry = "animations/" + controller + ".json";
        auto bytes = read_file(scenes / entry);
        if (!bytes) {
            result.error = "scenes/" + entry + ": cannot be read";
            return result;
        }
        gameplay.add(entry, std::move(*bytes));
    }
    gameplay.add(PackageIndex::entry_name, index.to_json());

    std::error_code ec;
    // The error code keeps this from throwing; if the folder could not be made, write_package
    // fails next and reports it.
    fs::create_directories(out, ec);
    if (!write_package(gameplay, out / gameplay_name, result.error)) return result;
    bool readable = false;
    result.gameplay_hash = ContentHash::of_file((out / gameplay_name).string(), readable);

    PackageManifest manifest;
    manifest.set(gameplay_name, result.gameplay_hash);
    ReproducibleZip manifest_package;
    manifest_package.add(PackageManifest::object_name, manifest.to_json());
    if (!write_package(manifest_package, out / manifest_package_name, result.error)) return result;

    std::ofstream version(out / version_file_name, std::ios::trunc);
    version << "version " << options.version << "\n"
            << gameplay_name << " " << result.gameplay_hash.to_string() << "\n";
    // flush() returns the stream, which tests false if the file did not open or a write failed, so
    // this one check covers all three.
    result.ok = readable && static_cast<bool>(version.flush());
    if (!result.ok) result.error = "cannot write " + (out / version_file_name).string();
    return result;
}

}  // namespace skyramp
