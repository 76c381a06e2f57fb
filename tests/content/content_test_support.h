#pragma once
// The content scene under test: a headless host on the shipped scenes with a content service, the
// published content folder the build makes, and a transport the test answers by hand.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/assets_loading_script.h"
#include "platform/backends/headless/harness.h"
#include "platform/content/content_service.h"
#include "platform/content/transport.h"

namespace skyramp::testing {

namespace fs = std::filesystem;

/// An empty folder of this process under the build's test folder.
fs::path fresh_folder(const std::string& name);
/// The content folder the build published (AssetBundles, gameplay, Version.txt).
fs::path built_content_folder();
/// The game's folder in the build (the executable, its own scenes).
fs::path app_folder();
/// The hash text of the gameplay package a published folder's manifest names.
std::string published_hash(const fs::path& folder);
/// The complete package files in a data folder's cache, by name; partial files too.
std::vector<std::string> cache_files(const fs::path& data_folder);

/// A transport whose transfers wait until the test answers them.
class ScriptedTransport final : public Transport {
public:
    struct Transfer {
        std::string url;
        TransferRequest request;  ///< emptied when the transfer ends
        bool ended = false;
    };
    std::shared_ptr<TransferHandle> start(TransferRequest request) override;
    void shutdown() override;

    /// Transfers started so far, oldest first.
    [[nodiscard]] std::vector<std::string> urls() const;
    [[nodiscard]] Transfer* find(const std::string& file);
    void progress(const std::string& file, double p);
    /// Delivers `body` and ends the transfer well.
    void finish(const std::string& file, const std::string& body);
    void fail(const std::string& file, const std::string& error);

private:
    std::vector<std::shared_ptr<Transfer>> transfers_;
};

struct ContentRunOptions {
    fs::path data_folder{};     ///< empty: a fresh one
    std::string content_url{};  ///< empty: the build's content folder as a file address
    bool scripted_transport = false;
    double stall_seconds = 30;
    std::string scenes_dir = std::string(SKYRAMP_SOURCE_DIR) + "/scenes";
};

/// One run of the game from the content scene.
class ContentRun {
public:
    explicit ContentRun(ContentRunOptions options);
    ~ContentRun();

    [[nodiscard]] Harness& host() { return *host_; }
    [[nodiscard]] ContentService& content() { return *content_; }
    [[nodiscard]] ScriptedTransport& transport() { return *transport_; }
    [[nodiscard]] AssetsLoadingScript& loader();
    [[nodiscard]] const fs::path& data_folder() const { return data_folder_; }

    /// The start button, as a player taps it.
    bool tap();
    [[nodiscard]] std::string status();
    [[nodiscard]] float bar();
    [[nodiscard]] std::string percent();
    [[nodiscard]] std::string stored_hash();
    [[nodiscard]] std::string scene() { return host_->engine().scenes().active_name(); }
    /// Game times of the load attempts so far.
    [[nodiscard]] std::vector<double> attempts();
    /// Runs frames until `done` holds (checked after each frame), at most `max_frames`; whether it held.
    bool run_until(const std::function<bool()>& done, int max_frames = 2'000'000);

private:
    fs::path data_folder_;
    std::unique_ptr<Harness> host_;
    ScriptedTransport* transport_ = nullptr;
    std::unique_ptr<ContentService> content_;
};

}  // namespace skyramp::testing
