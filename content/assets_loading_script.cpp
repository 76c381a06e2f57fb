/*
 * Loads the gameplay package and then opens scene 0, in sequences that poll a request once a
 * frame. A load drops the previous package and reads the server's hash from the manifest; with a
 * hash it downloads through the cache, without one it opens a cached package. Both ways meet in
 * package_ready, which starts the closing sequence or, given no package, has no_package schedule
 * another load. phase_ keeps loads and closings from overlapping, and fetch_ holds the request
 * being polled so that it can be cancelled from outside the sequence.
 */
#include "content/assets_loading_script.h"

#include <algorithm>
#include <cmath>

#include "content/app_constants.h"
#include "platform/content/content_service.h"
#include "platform/core/engine.h"
#include "platform/store/log.h"

namespace skyramp {

// Belongs to the class, not to one loader, so the next load finds the package an earlier loader
// left and unloads it.
std::shared_ptr<ContentPackage> AssetsLoadingScript::gameplayPackage;

namespace {

/// "37%": the bar value as a whole percent, halves to even.
std::string percent_text(float bar_value) {
    // 0.125 gives 12.5 and so "12%", while 0.375 gives 37.5 and so "38%".
    return std::to_string(std::lrint(bar_value * 100.0f)) + "%";
}

std::string url_of(const char* file) {
    return APPCONSTANTS::SERVER_URL + file;
}

}  // namespace

void AssetsLoadingScript::describe(Describer<AssetsLoadingScript>& d) {
    d.field("Instructions", &AssetsLoadingScript::Instructions)
        .field("ShowText", &AssetsLoadingScript::ShowText)
        .field("FillBar", &AssetsLoadingScript::FillBar)
        .field("percentage", &AssetsLoadingScript::percentage)
        .operation("LoadDLCButton", &AssetsLoadingScript::LoadDLCButton)
        .operation("StartDisclaimer", &AssetsLoadingScript::StartDisclaimer)
        .operation("DisableInternetPanel", &AssetsLoadingScript::DisableInternetPanel)
        .operation("barset", &AssetsLoadingScript::barset)
        .static_field("gameplayPackage", &AssetsLoadingScript::gameplayPackage)
        .static_field("APPCONSTANTS.SERVER_URL", &APPCONSTANTS::SERVER_URL);
}

void AssetsLoadingScript::LoadDLCButton() {
    begin_load();
}

void AssetsLoadingScript::DisableInternetPanel() {
    begin_load();
}

void AssetsLoadingScript::begin_load() {
    if (phase_ == Phase::loading || phase_ == Phase::closing) return;
    // A tap during the wait before a retry takes the retry's place.
    cancel_invokes();
    // Set before the sequence starts: if that ran at once into no_package, a later assignment
    // would overwrite waiting_retry and the guard would block the retry.
    phase_ = Phase::loading;
    start_sequence(load_sequence(), "AssetsLoadingScript.load");
}

void AssetsLoadingScript::StartDisclaimer() {
    if (phase_ == Phase::loading || phase_ == Phase::closing) return;
    cancel_invokes();
    phase_ = Phase::closing;
    start_sequence(closing_sequence(), "AssetsLoadingScript.close");
}

void AssetsLoadingScript::on_disable() {
    leave_fetch();
    cancel_invokes();
    // Left at loading or closing, the phase would make begin_load and StartDisclaimer refuse every
    // later call.
    phase_ = Phase::idle;
}

Sequence AssetsLoadingScript::load_sequence() {
    log::info("AssetsLoadingScript: loading the gameplay content from " + APPCONSTANTS::SERVER_URL);
    sceneNames.clear();
    ContentService* service = content();
    // Comes before the check for a missing service, since the old package can also be unloaded
    // without one.
    unload_gameplay_package(service);
    if (!service) {
        log::error("AssetsLoadingScript: the app has no content service");
        no_package();
        co_return;
    }
    std::optional<ContentHash> server_hash;
    co_await fetch_manifest(*service, server_hash);
    // No hash means either no connection or an unusable manifest; both fall back to the cache.
    if (!server_hash) {
        offline_path(*service);
        co_return;
    }
    // A matching hash skips only the message and the version request; the download step runs
    // either way.
    if (*server_hash != ContentHash::parse(engine().store().get_text(APPCONSTANTS::AS_BUNDLE_HASH))) {
        set_status(APPCONSTANTS::DOWNLOADING_GAME_ASSETS_MSG_NEW_AS_BUNDLE);
        co_await request_version_file(*service);
    }
    co_await download_package(*service, *server_hash);
}

Sequence AssetsLoadingScript::fetch_manifest(ContentService& content, std::optional<ContentHash>& hash) {
    // Checked before the request too: an offline start sends nothing to the network.
    if (!reachable()) co_return;
    fetch_ = content.fetch(url_of(APPCONSTANTS::AS_BUNDLE_STRING));
    while (!fetch_->done()) {
        if (!reachable()) {
            // Returning with the hash still empty is what sends load_sequence to offline_path.
            leave_fetch();
            co_return;
        }
        co_await next_frame();
    }
    hash = manifest_hash(*fetch_);
    fetch_.reset();
}

Sequence AssetsLoadingScript::download_package(ContentService& content, const ContentHash& hash) {
    fetch_ = content.fetch_cached(url_of(APPCONSTANTS::AS_BUNDLE_NAME), hash);
    // Stored when the fetch starts, not when it ends. After a download that was cut off, the next
    // load with the same server hash therefore shows no new-version message.
    engine().store().set_text(APPCONSTANTS::AS_BUNDLE_HASH, hash.to_string());
    while (!fetch_->done()) {
        show_bar(static_cast<float>(fetch_->progress()));
        if (!reachable()) {
            leave_fetch();
            no_package();
            co_return;
        }
        co_await next_frame();
    }
    // Taken out before fetch_ is dropped; a null package goes on to package_ready, which turns it
    // into the message and a retry.
    std::shared_ptr<ContentPackage> package = fetch_->package();
    fetch_.reset();
    package_ready(std::move(package), content);
}

std::optional<ContentHash> AssetsLoadingScript::manifest_hash(PackageFetch& fetch) {
    // A fetch without a package has already logged why.
    const std::shared_ptr<ContentPackage> bundle = fetch.package();
    if (!bundle) return std::nullopt;
    std::string error;
    std::shared_ptr<PackageManifest> manifest = bundle->load_manifest(error);
    std::optional<ContentHash> hash;
    if (manifest) hash = manifest->hash_of(APPCONSTANTS::AS_BUNDLE_NAME, error);
    // The hash is already copied into a local, so nothing read from the bundle is needed after
    // this.
    bundle->unload(false);
    if (!hash)
        log::error("AssetsLoadingScript: no usable manifest in " + url_of(APPCONSTANTS::AS_BUNDLE_STRING) +
                   ": " + error);
    return hash;
}

Sequence AssetsLoadingScript::request_version_file(ContentService& content) {
    // Asked for only to tell the server a new version is being fetched; its content is not used.
    std::shared_ptr<WebRequest> request = content.get(url_of(APPCONSTANTS::AS_BUNDLE_VERSION_FILE_NAME));
    while (!request->done()) co_await next_frame();
    // A failure here is only logged, and load_sequence goes on to the download.
    if (request->network_error()) log::error(request->error());
}

void AssetsLoadingScript::offline_path(ContentService& content) {
    // Only the cache: an update cut off mid-download has stored its hash already, so the package verified
    // last stands in for it rather than locking the player out.
    const ContentHash stored = ContentHash::parse(engine().store().get_text(APPCONSTANTS::AS_BUNDLE_HASH));
    std::shared_ptr<ContentPackage> package = content.open_cached(stored, APPCONSTANTS::AS_BUNDLE_NAME);
    if (!package) package = content.open_last_verified(APPCONSTANTS::AS_BUNDLE_NAME);
    package_ready(std::move(package), content);
}

void AssetsLoadingScript::package_ready(std::shared_ptr<ContentPackage> package, ContentService& content) {
    if (!package) {
        no_package();
        return;
    }
    gameplayPackage = std::move(package);
    content.add_scene_source(gameplayPackage);
    const std::vector<std::string> paths = gameplayPackage->scene_paths();
    sceneNames.insert(sceneNames.end(), paths.begin(), paths.end());
    // Set directly rather than through StartDisclaimer, whose guard would refuse because the phase
    // is still loading.
    phase_ = Phase::closing;
    start_sequence(closing_sequence(), "AssetsLoadingScript.close");
}

void AssetsLoadingScript::no_package() {
    set_status(APPCONSTANTS::NO_INTERNET_CONNECTION_MSG);
    // Must have left loading by the time the retry fires, or begin_load would ignore it.
    phase_ = Phase::waiting_retry;
    invoke([this] { DisableInternetPanel(); }, 2.0);
}

Sequence AssetsLoadingScript::closing_sequence() {
    co_await wait_game(1.0);
    show_bar(0);
    // Each instruction is worth 20 steps of 0.1 s: three give 1/60 a step, adding up to 1 in 6 s.
    // An empty list counts as one, which avoids a division by zero and gives 0.05 a step.
    incrementvalue = 1.0f / (static_cast<float>(std::max<size_t>(Instructions.size(), 1)) * 20.0f);
    // barset does not end the repeats itself; they run until cancel_invokes, as in on_disable. The
    // scene load below does not wait for the bar to fill.
    invoke_repeating([this] { barset(); }, 0.1, 0.1);
    start_sequence(load_menu_next_frame(), "AssetsLoadingScript.next");
}

Sequence AssetsLoadingScript::load_menu_next_frame() {
    co_await next_frame();
    engine().scenes().load(0);
}

void AssetsLoadingScript::barset() {
    // show_bar has its own null check, but the current value is read here first.
    if (FillBar) show_bar(FillBar->value + incrementvalue);
}

void AssetsLoadingScript::show_bar(float value) {
    if (!FillBar) return;
    FillBar->set_value(value);
    // Read back from the slider rather than taken from the argument, so the text agrees with what
    // the bar holds.
    if (percentage) percentage->text = percent_text(FillBar->value);
}

void AssetsLoadingScript::set_status(const char* message) {
    if (ShowText) ShowText->text = message;
}

void AssetsLoadingScript::unload_gameplay_package(ContentService* content) {
    if (!gameplayPackage) return;
    if (content)
        content->unload(gameplayPackage, true);
    else
        gameplayPackage->unload(true);
    gameplayPackage.reset();
}

// Does nothing when no fetch is held, so on_disable can call it in any phase.
void AssetsLoadingScript::leave_fetch() {
    if (fetch_) fetch_->cancel();
    fetch_.reset();
}

bool AssetsLoadingScript::reachable() const {
    return engine().device().reachability != Reachability::not_reachable;
}

ContentService* AssetsLoadingScript::content() const {
    return engine().find_system<ContentService>();
}

}  // namespace skyramp
