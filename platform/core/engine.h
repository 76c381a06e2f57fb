#pragma once
// The engine: owns time, sequences, scenes, input, the store and the device, and runs frames.
//
// Frame order: posted calls -> input -> starts -> fixed steps of 0.02 s game time (each: fixed_update,
// systems' fixed_step: physics and contact hooks) -> starts -> update -> sequences and delayed calls due ->
// late_update
// -> systems' late work and render -> sequences waiting for the end of the frame -> destroys -> scene load.

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/scene_manager.h"
#include "platform/core/sequence.h"
#include "platform/core/time.h"
#include "platform/device/device.h"
#include "platform/store/save_store.h"

namespace skyramp {

class AudioSystem;
class TweenSystem;

/// A piece of the platform that takes part in the frame: physics, audio, the renderer.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void frame_start(Engine&) {}
    virtual void fixed_step(Engine&, double /*seconds*/) {}
    virtual void late_frame(Engine&) {}
    virtual void render(Engine&) {}
};

class Engine {
public:
    /// Takes the store the game reads and writes (SQLite in the game, memory in tests).
    explicit Engine(std::unique_ptr<SaveStore> store);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    [[nodiscard]] Time& time() { return time_; }
    [[nodiscard]] SequenceRunner& sequences() { return sequences_; }
    [[nodiscard]] SceneManager& scenes() { return *scenes_; }
    [[nodiscard]] Input& input() { return input_; }
    [[nodiscard]] SaveStore& store() { return *store_; }
    [[nodiscard]] Device& device() { return device_; }
    /// The one generator every random draw of the game comes from.
    [[nodiscard]] Random& random() { return random_; }
    /// The tweens of every scene (platform/anim/tween.h), advanced at the start of each frame.
    [[nodiscard]] TweenSystem& tweens() { return *tweens_; }
    /// Sources, the mixer and the clips; mixes only when a device backend pulls from it.
    [[nodiscard]] AudioSystem& audio() { return *audio_; }

    /// Runs one frame that took `real_seconds` of wall time.
    void frame(double real_seconds);

    /// Hides the object now (on_disable, sequences stop) and frees it at the end of the frame.
    void destroy(GameObject& object);
    /// Removes a component at the end of the frame.
    void destroy(Component& component);

    /// A copy of `original` and its children, under `parent` or at the root of the active scene. References
    /// inside the copied tree point into the copy; others stay as they were. Null after an error line.
    GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr);
    /// A new instance of a prefab from the scene sources; null after an error line.
    GameObject* instantiate_prefab(const std::string& name, GameObject* parent = nullptr);

    /// The first component of type T on a shown object of the loaded scenes.
    template <class T>
    [[nodiscard]] T* find_component() {
        T* found = nullptr;
        visit_shown([&](GameObject& g) {
            if (!found) found = g.get_component<T>();
            return found == nullptr;
        });
        return found;
    }
    /// Every component of type T on shown objects of the loaded scenes.
    template <class T>
    [[nodiscard]] std::vector<T*> find_components() {
        std::vector<T*> out;
        visit_shown([&](GameObject& g) {
            for (auto& c : g.components())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
            return true;
        });
        return out;
    }
    /// The first shown object with this tag, or null.
    [[nodiscard]] GameObject* find_with_tag(std::string_view tag);
    /// The object at a path from a root name, in the kept objects or the active scene (shown or not).
    [[nodiscard]] GameObject* find(std::string_view path) { return scenes_->find(path); }

    void add_system(EngineSystem& system) { systems_.push_back(&system); }
    void remove_system(EngineSystem& system) { std::erase(systems_, &system); }
    /// The added system of type T (the physics, the view), or null when the app did not add one.
    template <class T>
    [[nodiscard]] T* find_system() const {
        for (EngineSystem* s : systems_)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }

    /// Runs `call` on the main loop at the start of the next frame. Safe from any thread.
    void post(std::function<void()> call);

    /// Number of components receiving updates, for statistics.
    [[nodiscard]] size_t updating_count() const;

    // Called by the lifecycle walk when a component starts or stops being live.
    void on_component_live(Component& c);
    void on_component_dead(Component& c);

private:
    GameObject* place(SceneReadResult result, GameObject* parent);
    void visit_shown(const std::function<bool(GameObject&)>& visit);
    void run_posted();
    void run_starts();
    void join_phase_lists(Component& c);
    template <class Hook>
    void walk(Component::Phase phase, Hook hook);
    void process_destroys();
    void compact_updating();

    Time time_;
    SequenceRunner sequences_{time_};
    Input input_;
    Device device_;
    Random random_;
    std::unique_ptr<SaveStore> store_;
    std::vector<EngineSystem*> systems_;
    std::unique_ptr<TweenSystem> tweens_;
    std::array<std::vector<Component*>, Component::phase_count> phase_lists_;
    std::array<bool, Component::phase_count> phase_list_has_holes_{};
    std::vector<Ref<Component>> pending_starts_;
    std::vector<Ref<GameObject>> pending_object_destroys_;
    std::vector<Ref<Component>> pending_component_destroys_;
    std::mutex posted_mutex_;
    std::vector<std::function<void()>> posted_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<SceneManager> scenes_;  // last: its scenes' hooks use everything above
};

}  // namespace skyramp
