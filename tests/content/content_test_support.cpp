/*
 * Runs the content scene in a headless host so that tests can tap, step frames and read what the
 * scene shows. ContentRun builds the host first, hooks a content service into its engine and loads
 * the scene last; the tests then move it on with run_until and read the UI, the store and the log.
 * With a scripted transport, each request is kept as a transfer that waits until the test sends
 * progress, finishes it or fails it. The folder helpers keep what a process writes under one
 * folder, removed when it exits.
 */
#include "tests/content/content_test_support.h"

#include <unistd.h>

#include <algorithm>

#include "app/game_components.h"
#include "app/game_content.h"
#include "content/app_constants.h"
#include "platform/content/content_address.h"
#include "platform/content/content_package.h"
#include "platform/core/reflection.h"
#include "platform/ui/ui_elements.h"

namespace skyramp::testing {

namespace {

// attempts() finds the load attempts by this prefix, so it must match the text the loading script
// logs.
constexpr const char* attempt_line = "AssetsLoadingScript: loading the gameplay content from ";

std::string file_of(const std::string& url) {
    return url.substr(url.find_last_of('/') + 1);
}

/// Ends a transfer once; its callbacks go with it, as they hold the fetch that holds the transfer.
void end(ScriptedTransport::Transfer& t, const std::string& error) {
    // Makes a late cancel or shutdown harmless: on_done runs once per transfer.
    if (t.ended) return;
    t.ended = true;
    // Moved out before the request is emptied, which would otherwise destroy the callback before
    // the call.
    auto done = std::move(t.request.on_done);
    t.request = {};
    done(error);
}

// Shares the transfer with the transport's list, so either may let go of it first.
class ScriptedHandle final : public TransferHandle {
public:
    explicit ScriptedHandle(std::shared_ptr<ScriptedTransport::Transfer> t) : transfer_(std::move(t)) {}
    void cancel() override { end(*transfer_, "cancelled"); }

private:
    std::shared_ptr<ScriptedTransport::Transfer> transfer_;
};

/// The folders of this process; ctest runs the cases of one program in processes side by side.
const fs::path& process_folder() {
    struct Folder {
        fs::path path;
        // Runs at process exit, as the one instance is static. The error code keeps a failed
        // removal from throwing out of a destructor.
        ~Folder() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    };
    static const Folder folder{[] {
        const char* root = std::getenv("SKYRAMP_TEST_TMP");
        return (root ? fs::path(root) : fs::temp_directory_path() / "skyramp-tests") /
               ("content-" + std::to_string(getpid()));
    }()};
    return folder.path;
}

}  // namespace

// Asking for the same name again deletes what was there, so a folder to be used by two runs must
// be passed on, not made anew.
fs::path fresh_folder(const std::string& name) {
    const fs::path folder = process_folder() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

fs::path app_folder() {
    return SKYRAMP_APP_DIR;
}

fs::path built_content_folder() {
    return ContentAddress::parse(default_content_url(app_folder()))->folder;
}

// Opens the bundle, loads its manifest and looks up the package; a failure at any step gives an
// empty text.
std::string published_hash(const fs::path& folder) {
    auto bundle = ContentPackage::open_file((folder / "AssetBundles").string(), "AssetBundles");
    std::string error;
    auto manifest = bundle ? bundle->load_manifest(error) : nullptr;
    auto hash = manifest ? manifest->hash_of("gameplay", error) : std::nullopt;
    return hash ? hash->to_string() : "";
}

std::vector<std::string> cache_files(const fs::path& data_folder) {
    std::vector<std::string> names;
    // With the error code, a cache folder that doesn't exist yet gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(data_folder / "packages", ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::shared_ptr<TransferHandle> ScriptedTransport::start(TransferRequest request) {
    auto t = std::make_shared<Transfer>();
    // Copied before the request is moved away, and kept apart from it so that urls() still works
    // after the transfer has ended.
    t->url = request.url;
    t->request = std::move(request);
    transfers_.push_back(t);
    return std::make_shared<ScriptedHandle>(t);
}

void ScriptedTransport::shutdown() {
    for (auto& t : transfers_) end(*t, "cancelled");
}

std::vector<std::string> ScriptedTransport::urls() const {
    std::vector<std::string> out;
    for (const auto& t : transfers_) out.push_back(t->url);
    return out;
}

ScriptedTransport::Transfer* ScriptedTransport::find(const std::string& file) {
    // The newest transfer of that file that has not ended.
    for (auto it = transfers_.rbegin(); it != transfers_.rend(); ++it)
        if (file_of((*it)->url) == file && !(*it)->ended) return it->get();
    return nullptr;
}

void ScriptedTransport::progress(const std::string& file, double p) {
    if (Transfer* t = find(file); t && t->request.on_progress) t->request.on_progress(p);
}

void ScriptedTransport::finish(const std::string& file, const std::string& body) {
    Transfer* t = find(file);
    if (!t) return;
    // The whole body arrives in one piece, and the empty error then reports success.
    t->request.on_data(body.data(), body.size());
    end(*t, "");
}

void ScriptedTransport::fail(const std::string& file, const std::string& error) {
    if (Transfer* t = find(file)) end(*t, error);
}

ContentRun::ContentRun(ContentRunOptions options)
    : data_folder_(options.data_folder.empty() ? fresh_folder("run") : options.data_folder) {
    register_game_components(ComponentRegistry::global());
    HarnessOptions h;
    h.data_dir = data_folder_.string();
    h.scenes_dir = options.scenes_dir;
    host_ = std::make_unique<Harness>(h);
    host_->engine().scenes().set_build_list({"Menu", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    ContentSettings settings;
    settings.data_folder = data_folder_.string();
    settings.content_address =
        options.content_url.empty() ? default_content_url(app_folder()) : options.content_url;
    settings.stall_seconds = options.stall_seconds;
    std::unique_ptr<Transport> transport;
    if (options.scripted_transport) {
        auto scripted = std::make_unique<ScriptedTransport>();
        // The service takes ownership below, so this plain pointer is valid as long as the service
        // is. It stays null without the scripted option, and transport() must not be used then.
        transport_ = scripted.get();
        transport = std::move(scripted);
    }
    content_ = std::make_unique<ContentService>(host_->engine(), settings, std::move(transport));
    host_->engine().add_system(*content_);
    // Set before the scene is loaded, so its scripts find the address of this run.
    APPCONSTANTS::SERVER_URL = content_->content_address();
    // Reachability is the test's to say; the probe's answers come on its own clock.
    content_->script_reachability(Reachability::via_local_area);
    host_->load("Content");
}

ContentRun::~ContentRun() {
    // The engine must forget the service before it is destroyed, and the service goes before the
    // host whose engine it was given.
    host_->engine().remove_system(*content_);
    content_.reset();
    host_.reset();
}

AssetsLoadingScript& ContentRun::loader() {
    return *host_->find("AssetsLoader")->get_component<AssetsLoadingScript>();
}

bool ContentRun::tap() {
    return host_->click("Canvas/Btn_Start");
}

std::string ContentRun::status() {
    return host_->text("Canvas/StatusText");
}

float ContentRun::bar() {
    GameObject* g = host_->find("Canvas/ProgressBar");
    // -1 lies outside the bar's range, so callers can tell a missing bar from an empty one.
    return g ? g->get_component<Slider>()->value : -1;
}

std::string ContentRun::percent() {
    return host_->text("Canvas/ProgressBar/Percentage");
}

std::string ContentRun::stored_hash() {
    return host_->engine().store().get_text(APPCONSTANTS::AS_BUNDLE_HASH);
}

std::vector<double> ContentRun::attempts() {
    std::vector<double> times;
    for (const LogLine& line : host_->log().lines)
        if (line.text.starts_with(attempt_line)) times.push_back(line.game_time);
    return times;
}

// A frame runs before the first check, so a condition that already holds still costs one frame.
bool ContentRun::run_until(const std::function<bool()>& done, int max_frames) {
    for (int i = 0; i < max_frames; ++i) {
        host_->frame();
        if (done()) return true;
    }
    return false;
}

}  // namespace skyramp::testing
