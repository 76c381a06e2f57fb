/*
 * Builds an engine with its scene sources, pointer and physics systems and a simulated ad network,
 * then drives it one frame at a time. Whatever lets time pass, from press_key to advance_game,
 * does so through frame(real_seconds), which moves the ad and device clocks before the engine
 * runs. The path helpers go through find, so a missing object gives false or an empty string.
 */
#include "platform/backends/headless/harness.h"

#include <filesystem>

#include "platform/store/analytics.h"
#include "platform/physics/physics_components.h"
#include "platform/platform_components.h"
#include "platform/core/reflection.h"
#include "platform/ui/ui_elements.h"
#include "platform/view/view_components.h"

namespace skyramp {

std::optional<std::string> MemorySceneSource::read(const std::string& name, std::string& label) {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) return std::nullopt;
    label = name + ".json";
    return it->second;
}

namespace {

#ifdef __EMSCRIPTEN__
// The browser build has no threads: each frame's wait for due reports delivers them.
constexpr auto ad_delivery = ad_sdk::Delivery::pumped;
#else
constexpr auto ad_delivery = ad_sdk::Delivery::own_thread;
#endif

}  // namespace

// Members are initialised in the order the class declares them, so ad_clock_ exists by the time
// the network's constructor takes it.
Harness::Harness(HarnessOptions options)
    : options_(std::move(options)),
      capture_(std::make_shared<CaptureSink>()),
      memory_scenes_(std::make_shared<MemorySceneSource>()),
      ad_clock_(std::make_shared<ad_sdk::ManualAdClock>()),
      ads_(std::make_unique<ad_sdk::SimulatedAdNetwork>(ad_clock_, ad_delivery)) {
    ads_->make_current();
    // No one is there to close full-screen ads in a headless run; they close themselves.
    for (auto format : {ad_sdk::AdFormat::interstitial, ad_sdk::AdFormat::rewarded,
                        ad_sdk::AdFormat::rewarded_interstitial}) {
        auto config = ads_->config(format);
        // Rewarded formats stay open one second past their countdown, so a countdown of 5 s closes
        // the ad at 6 s, after the countdown has run out.
        config.auto_close_after =
            format == ad_sdk::AdFormat::interstitial ? 2.0 : config.reward_countdown + 1.0;
        ads_->configure(format, config);
    }
    register_platform_components(ComponentRegistry::global());
    register_view_components(ComponentRegistry::global());
    register_physics_components(ComponentRegistry::global());
    ComponentRegistry::global().reset_statics();
    // The log sinks go on before the store is opened and the engine is built, so lines from those
    // steps are captured too.
    capture_handle_ = log::attach(capture_);
    if (options_.echo_log) echo_handle_ = log::attach(std::make_shared<StderrSink>());
    std::unique_ptr<SaveStore> store;
    if (!options_.data_dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options_.data_dir, ec);
        file_handle_ = log::attach(std::make_shared<FileSink>(options_.data_dir + "/skyramp.log"));
        analytics_handle_ =
            analytics::attach(std::make_shared<analytics::FileSink>(options_.data_dir + "/analytics.jsonl"));
        store = open_sqlite_store(options_.data_dir + "/save.db");
    }
    // With an empty data_dir the store is still null here, which is the in-memory case.
    engine_ = std::make_unique<Engine>(std::move(store));
    engine_->scenes().add_source(std::make_shared<FolderSceneSource>(options_.scenes_dir));
    engine_->scenes().add_source(memory_scenes_);
    engine_->add_system(pointers_);
    engine_->add_system(physics_);
}

// pointers_ and physics_ are declared after engine_ and would by default be destroyed before it;
// resetting the engine in the body keeps both systems alive while it shuts down.
Harness::~Harness() {
    // The scenes go first: their components let go of bodies in the physics world.
    engine_.reset();
    ads_.reset();
    ComponentRegistry::global().reset_statics();
}

bool Harness::load(const std::string& scene) {
    return engine_->scenes().load_now(scene);
}

// A name used before has its data replaced.
bool Harness::load_json(const std::string& name, const std::string& json) {
    memory_scenes_->put(name, json);
    return load(name);
}

void Harness::frame() {
    frame(options_.frame_seconds);
}

void Harness::frame(double real_seconds) {
    // Ad reports due by the end of this step are waited for before the engine runs, so the same
    // engine frame sees them on every run, whichever thread delivers them.
    ad_clock_->advance(real_seconds);
    ads_->wait_idle();
    engine_->device().clock.follow(std::chrono::duration<double>(real_seconds));
    engine_->frame(real_seconds);
}

void Harness::frames(int count) {
    for (int i = 0; i < count; ++i) frame();
}

bool Harness::advance_game(double seconds) {
    if (engine_->time().time_scale() <= 0) return seconds <= 0;
    // The slack of 1e-9 absorbs rounding: sixty steps of 1/60 s can add up to slightly less than
    // 1.0, which would otherwise cost a 61st frame.
    const double until = engine_->time().game_time() + seconds - 1e-9;
    while (engine_->time().game_time() < until) {
        // A pause in the middle (a menu that sets the scale to 0) would never let the time come.
        if (engine_->time().time_scale() <= 0) return false;
        frame();
    }
    return true;
}

// Measures real time, so there is no check of the time scale; frame_seconds must be positive for
// the loop to end.
void Harness::advance_real(double seconds) {
    const double until = engine_->time().real_time() + seconds - 1e-9;
    while (engine_->time().real_time() < until) frame();
}

GameObject* Harness::find(std::string_view path) {
    return engine_->find(path);
}

bool Harness::click(std::string_view path) {
    GameObject* g = find(path);
    Button* b = g ? g->get_component<Button>() : nullptr;
    return b && b->click();
}

void Harness::press_key(std::string_view key) {
    engine_->input().key_down(key);
    frame();
    // No frame runs after the release, so the caller's next frame is the first to see the key up.
    engine_->input().key_up(key);
}

void Harness::pointer(int id, PointerPhase phase, Vec2 screen) {
    engine_->input().push_pointer({id, phase, screen});
}

std::string Harness::text(std::string_view path) {
    GameObject* g = find(path);
    Text* t = g ? g->get_component<Text>() : nullptr;
    return t ? t->text : "";
}

bool Harness::shown(std::string_view path) {
    GameObject* g = find(path);
    return g && g->shown();
}

// Tests the state without clicking. The object being shown and its Button being enabled are
// separate conditions, and both must hold.
bool Harness::clickable(std::string_view path) {
    GameObject* g = find(path);
    Button* b = g ? g->get_component<Button>() : nullptr;
    return b && g->shown() && b->enabled() && b->interactable;
}

}  // namespace skyramp
