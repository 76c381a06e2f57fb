#pragma once
// A behaviour attached to a scene object. The engine calls the lifecycle hooks below; see lifecycle.cpp for
// the order in which it walks them.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "platform/core/object.h"
#include "platform/core/sequence.h"

namespace skyramp {

class Engine;
class GameObject;
class Transform;
struct TypeInfo;
struct Collision;
class Collider;

class Component : public Object {
public:
    /// The per-frame hooks a component takes part in; the engine walks only the components of each.
    enum Phase : std::uint8_t { fixed_phase = 0, update_phase = 1, late_phase = 2 };
    static constexpr int phase_count = 3;

    ~Component() override;

    /// Which per-frame hooks type T overrides, found at compile time so idle hooks cost nothing per frame.
    template <class T>
    static constexpr std::uint8_t phases_of() {
        std::uint8_t mask = 0;
        if constexpr (!std::is_same_v<decltype(&T::fixed_update), void (Component::*)()>)
            mask |= 1 << fixed_phase;
        if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) mask |= 1 << update_phase;
        if constexpr (!std::is_same_v<decltype(&T::late_update), void (Component::*)()>)
            mask |= 1 << late_phase;
        return mask;
    }
    [[nodiscard]] bool takes_part_in(Phase phase) const { return phases_ & (1 << phase); }

    [[nodiscard]] GameObject& game_object() const { return *object_; }
    [[nodiscard]] Transform& transform() const;
    [[nodiscard]] Engine& engine() const;
    /// The registered description of this component's type; null for unregistered test types.
    [[nodiscard]] const TypeInfo* type() const { return type_; }

    /// Enabled components of shown objects receive updates and on_enable/on_disable.
    [[nodiscard]] bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    [[nodiscard]] bool active_and_enabled() const;

    /// Runs the sequence's first step now; the sequence dies when this object is hidden or destroyed.
    SequenceId start_sequence(Sequence sequence, std::string name = {});
    void stop_sequence(SequenceId id);
    void stop_all_sequences();

    /// Calls `action` after `delay` seconds of game time (runs while hidden; ends with the component).
    void invoke(std::function<void()> action, double delay);
    /// Calls `action` after `delay` and then every `interval` seconds of game time.
    void invoke_repeating(std::function<void()> action, double delay, double interval);
    void cancel_invokes();
    [[nodiscard]] bool is_invoking() const;

    // Lifecycle hooks, called on the main loop.
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixed_update() {}
    virtual void late_update() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}
    // Contact hooks, after the physics step.
    virtual void on_trigger_enter(Collider&) {}
    virtual void on_trigger_exit(Collider&) {}
    virtual void on_collision_enter(const Collision&) {}
    virtual void on_collision_exit(const Collision&) {}
    virtual void on_particle_collision(GameObject&) {}

private:
    friend class GameObject;
    friend class Lifecycle;
    friend class Engine;
    friend class ComponentRegistry;
    GameObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;            ///< on_enable has run and on_disable has not
    bool destroyed_ = false;       ///< on_destroy has run
    std::uint8_t phases_ = 0b111;  ///< every hook, unless the type is known (add_component, registry)
    std::array<int, phase_count> slots_{-1, -1, -1};  ///< index in each of the engine's phase lists
};

}  // namespace skyramp
