/*
 * Finds scene files, parses them and swaps the active scene. A load request only stores a name;
 * process_pending later hands it to load_now, which reads the objects through the sources, clears
 * the old active scene and fills a new one. Reading comes before clearing, so a failed load
 * changes neither scene. Objects passed to keep_across_loads move to the persistent scene, which
 * stays in place for the manager's whole life.
 */
#include "platform/core/scene_manager.h"

#include <algorithm>
#include <fstream>

#include "platform/core/scene_reader.h"
#include "platform/store/log.h"

namespace skyramp {

namespace {

/// The parser of whole documents, keeping where the text stops being JSON: a syntax error, or a number
/// too large for a double, which the throwing parser reports without a place.
struct DocumentParser : nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
    explicit DocumentParser(nlohmann::json& doc) : json_sax_dom_parser(doc, false) {}
    // Hides the base's version without overriding it: sax_parse is a template over the handler's
    // type and so calls this one. Returning false ends the parse.
    template <class Exception>
    bool parse_error(size_t position, const std::string&, const Exception&) {
        error_at = position;
        return false;
    }
    size_t error_at = 0;
};

}  // namespace

FolderSceneSource::FolderSceneSource(std::string folder, std::string label_prefix)
    : folder_(std::move(folder)), label_prefix_(std::move(label_prefix)) {}

std::optional<std::string> FolderSceneSource::read(const std::string& name, std::string& label) {
    // Scene names come from scene data and the command line; keep them inside the folder.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return std::nullopt;
    std::ifstream in(folder_ + "/" + name + ".json", std::ios::binary);
    if (!in) return std::nullopt;
    // Past the bound one byte more is enough for read_document to refuse the file.
    in.seekg(0, std::ios::end);
    // tellg gives -1 on failure, which is raised to 0 before the cast to unsigned.
    const auto size = static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0));
    in.seekg(0);
    std::string text(std::min(size, max_bytes + 1), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A short read must not leave the zero bytes of the buffer in the text.
    text.resize(static_cast<size_t>(in.gcount()));
    label = label_prefix_ + name + ".json";
    return text;
}

SceneManager::SceneManager(Engine& engine)
    : engine_(engine),
      persistent_(std::make_unique<Scene>(engine, "Persistent", -1)),
      active_(std::make_unique<Scene>(engine, "", -1)) {
    persistent_->set_loaded(true);
    active_->set_loaded(true);
}

SceneManager::~SceneManager() {
    // Both scenes still exist here, so active objects are torn down while persistent ones are
    // alive.
    active_->clear();
    persistent_->clear();
}

void SceneManager::add_source(std::shared_ptr<SceneSource> source) {
    sources_.push_back(std::move(source));
}

void SceneManager::remove_source(const std::shared_ptr<SceneSource>& source) {
    std::erase(sources_, source);
}

void SceneManager::load(std::string_view name) {
    pending_ = std::string(name);
}

void SceneManager::load(int build_index) {
    // A bad index leaves an earlier request of the frame in place.
    if (build_index < 0 || build_index >= static_cast<int>(build_list_.size())) {
        log::error("scene index " + std::to_string(build_index) + " is not in the build list");
        return;
    }
    pending_ = build_list_[build_index];
}

int SceneManager::index_of(std::string_view name) const {
    auto it = std::find(build_list_.begin(), build_list_.end(), name);
    return it == build_list_.end() ? -1 : static_cast<int>(it - build_list_.begin());
}

std::optional<nlohmann::json> SceneManager::read_document(const std::string& name, std::string& label,
                                                          std::string& error) const {
    // The newest source that has the name decides: if its file is too large or malformed, the
    // search ends with an error and older sources are not asked.
    for (auto it = sources_.rbegin(); it != sources_.rend(); ++it) {
        auto text = (*it)->read(name, label);
        if (!text) continue;
        if (text->size() > SceneSource::max_bytes) {
            error = label + ": larger than 16 MiB";
            return std::nullopt;
        }
        nlohmann::json doc;
        DocumentParser parser(doc);
        if (nlohmann::json::sax_parse(*text, &parser)) return doc;
        error = label + ": not valid JSON at byte " + std::to_string(parser.error_at);
        return std::nullopt;
    }
    error = "scene \"" + name + "\" not found";
    return std::nullopt;
}

SceneReadResult SceneManager::read_objects(const std::string& name, std::string* source_label) const {
    std::string label, error;
    auto doc = read_document(name, label, error);
    if (!doc) return {{}, error};
    if (source_label) *source_label = label;
    // Prefabs go through the same sources, so a newer source can replace a prefab used by an older
    // source's scene.
    PrefabLookup prefabs = [this](const std::string& prefab, std::string& prefab_label, std::string& why) {
        return read_document("prefabs/" + prefab, prefab_label, why);
    };
    return read_scene(*doc, label, prefabs);
}

bool SceneManager::load_now(const std::string& name, std::string* label) {
    SceneReadResult result = read_objects(name, label);
    if (!result.error.empty()) {
        log::error(result.error);
        return false;
    }
    // The old scene goes first, so that its objects are gone before the new ones wake.
    active_->clear();
    // The new scene starts unloaded, so adopting a root does not show it yet; set_loaded shows
    // them once all are in place, and code run on waking can find the other roots.
    active_ = std::make_unique<Scene>(engine_, name, index_of(name));
    for (auto& root : result.roots) active_->adopt_root(std::move(root));
    active_->set_loaded(true);
    return true;
}

void SceneManager::process_pending() {
    if (!pending_) return;
    // Taken out before the load, since objects waking in it may ask for the next one; a reset
    // afterwards would drop that request.
    const std::string name = std::move(*pending_);
    pending_.reset();
    std::string label;
    // Kept as spelled: tests and log readers match this text.
    if (load_now(name, &label)) log::info("scene \"" + name + "\" loaded from " + label);
}

void SceneManager::keep_across_loads(GameObject& root) {
    // Children and objects already kept are left where they are.
    if (root.parent() || root.scene() == persistent_.get()) return;
    auto owned = root.scene()->detach_root(root);
    if (owned) persistent_->adopt_root(std::move(owned));
}

GameObject* SceneManager::find(std::string_view path) const {
    if (GameObject* g = persistent_->find(path)) return g;
    return active_->find(path);
}

}  // namespace skyramp
