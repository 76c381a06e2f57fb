#pragma once
// Hosts the engine with its platform pieces (pointers, physics, the simulated ad network) and no window:
// fixed frame step, settable wall clock, a memory or on-disk store. Tests and the scenario runner drive the
// game through it; the windowed game adds a view and measured frames to the same host.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ad_sdk/simulated_ad_network.h"
#include "platform/core/engine.h"
#include "platform/store/log.h"
#include "platform/physics/physics_system.h"
#include "platform/ui/pointer_router.h"

namespace skyramp {

/// Scene data held in memory, for tests and scripts that bring their own scenes.
class MemorySceneSource final : public SceneSource {
public:
    void put(std::string name, std::string json) { scenes_[std::move(name)] = std::move(json); }
    std::optional<std::string> read(const std::string& name, std::string& label) override;

private:
    std::map<std::string, std::string> scenes_;
};

struct HarnessOptions {
    std::string data_dir;  ///< store, log and caches; empty keeps the store in memory and writes no file
    std::string scenes_dir = std::string(SKYRAMP_SOURCE_DIR) + "/scenes";
    double frame_seconds = 1.0 / 60.0;  ///< real time of one frame
    bool echo_log = false;              ///< also write log lines to standard error
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();

    [[nodiscard]] Engine& engine() { return *engine_; }
    [[nodiscard]] CaptureSink& log() { return *capture_; }
    [[nodiscard]] MemorySceneSource& memory_scenes() { return *memory_scenes_; }
    [[nodiscard]] const HarnessOptions& options() const { return options_; }
    /// The simulated ad network, on a clock that moves with the frames: its reports still come from its own
    /// thread, but each frame waits for those due, so runs are repeatable.
    [[nodiscard]] ad_sdk::SimulatedAdNetwork& ads() { return *ads_; }
    [[nodiscard]] PhysicsSystem& physics() { return physics_; }

    /// Loads a scene at once from the scene sources; false after an error line.
    bool load(const std::string& scene);
    /// Adds scene data under a name and loads it.
    bool load_json(const std::string& name, const std::string& json);

    void set_frame_seconds(double seconds) { options_.frame_seconds = seconds; }
    void frame();
    /// One frame that took `real_seconds` (the windowed game measures its frames).
    void frame(double real_seconds);
    void frames(int count);
    /// Runs frames until `seconds` of game time have passed; false at time scale 0, before any frame or
    /// as soon as a frame set it.
    bool advance_game(double seconds);
    void advance_real(double seconds);

    /// The object at a path ("Canvas/Pause/Btn_Resume"), shown or not.
    [[nodiscard]] GameObject* find(std::string_view path);
    /// Clicks the button at a path as a player would; false when it is missing, hidden or not clickable.
    bool click(std::string_view path);
    /// Presses a key for one frame: down in the next frame, up in the one after.
    void press_key(std::string_view key);
    void pointer(int id, PointerPhase phase, Vec2 screen);

    /// Text of the Text component at a path ("" when missing).
    [[nodiscard]] std::string text(std::string_view path);
    [[nodiscard]] bool shown(std::string_view path);
    [[nodiscard]] bool clickable(std::string_view path);

private:
    HarnessOptions options_;
    std::shared_ptr<CaptureSink> capture_;
    std::shared_ptr<void> capture_handle_, echo_handle_, file_handle_, analytics_handle_;
    std::shared_ptr<MemorySceneSource> memory_scenes_;
    std::shared_ptr<ad_sdk::ManualAdClock> ad_clock_;
    std::unique_ptr<ad_sdk::SimulatedAdNetwork> ads_;
    std::unique_ptr<Engine> engine_;
    PointerRouter pointers_;
    PhysicsSystem physics_;
};

}  // namespace skyramp
