#pragma once
// The content scene's loader: fetches the manifest, downloads the gameplay package when its hash changed
// (or takes it from the package cache), keeps it loaded for the run and then opens the menu. Without a
// package it shows the no-connection message and tries again every 2 s.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/content/content_hash.h"
#include "platform/content/content_package.h"
#include "platform/core/reflection.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

class ContentService;
class PackageFetch;

class AssetsLoadingScript : public Component {
public:
    std::vector<std::string> Instructions;  ///< only its length is used: it paces the closing bar
    Ref<Text> ShowText;
    Ref<Slider> FillBar;
    Ref<Text> percentage;
    /// The gameplay package in use; stays loaded across scene loads so the menu finds the levels.
    static std::shared_ptr<ContentPackage> gameplayPackage;

    static void describe(Describer<AssetsLoadingScript>& d);

    /// Starts the load sequence; does nothing while a load or the closing sequence runs.
    void LoadDLCButton();
    /// Starts the closing sequence directly (for a scene binding), under the same guard.
    void StartDisclaimer();
    /// The retry 2 s after the no-connection message: the load sequence again, under the same guard.
    void DisableInternetPanel();
    /// One step of the closing bar.
    void barset();

    [[nodiscard]] const std::vector<std::string>& scene_names() const { return sceneNames; }

    void on_disable() override;

private:
    enum class Phase { idle, loading, waiting_retry, closing };

    void begin_load();
    Sequence load_sequence();
    /// The server's hash of the gameplay package; `hash` stays empty when reachability went or the manifest
    /// was not usable.
    Sequence fetch_manifest(ContentService& content, std::optional<ContentHash>& hash);
    /// The fetch through the cache, the stored hash, the bar; then a package or the message.
    Sequence download_package(ContentService& content, const ContentHash& hash);
    Sequence closing_sequence();
    Sequence load_menu_next_frame();
    /// The hash the manifest package names for the gameplay package, or nullopt after an error line.
    std::optional<ContentHash> manifest_hash(PackageFetch& fetch);
    Sequence request_version_file(ContentService& content);
    void offline_path(ContentService& content);
    void package_ready(std::shared_ptr<ContentPackage> package, ContentService& content);
    void no_package();
    void unload_gameplay_package(ContentService* content);
    void leave_fetch();
    [[nodiscard]] bool reachable() const;
    [[nodiscard]] ContentService* content() const;
    void set_status(const char* message);
    void show_bar(float value);

    float incrementvalue = 0;
    std::vector<std::string> sceneNames;
    Phase phase_ = Phase::idle;
    std::shared_ptr<PackageFetch> fetch_;  ///< the fetch the load sequence is polling
};

/// The loaded gameplay package in dumps: its name, or null.
template <>
struct FieldCodec<std::shared_ptr<ContentPackage>> {
    static nlohmann::json write(const std::shared_ptr<ContentPackage>& p, WriteContext&) {
        return p ? nlohmann::json(p->name()) : nlohmann::json();
    }
};

}  // namespace skyramp
