#pragma once
// Animation controller: layers of state machines whose states play keyframed clips on the object and its
// children. A controller is scene data, scenes/animations/NAME.json:
//
//   {"parameters": [{"name": "Hit", "type": "trigger"}, {"name": "Counter", "type": "int", "value": 0}],
//    "clips": {"wave": {"length": 2,
//        "tracks": [{"path": "Arm",
//                    "rotation": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 0, 90]}],
//                    "active": [{"time": 0, "value": true}, {"time": 1.5, "value": false}]}],
//        "events": [{"time": 2, "component": "CutSceneAnim", "operation": "AnimEnd"}]}},
//    "layers": [{"name": "Base", "default": "Idle",
//        "states": [{"name": "Idle"}, {"name": "Wave", "clip": "wave", "speed": 1, "loop": false}],
//        "transitions": [{"from": "Idle", "to": "Wave", "conditions": [{"parameter": "Hit"}]},
//                        {"from": "Wave", "to": "Idle", "onEnd": true},
//                        {"from": "*", "to": "Idle", "conditions": [{"parameter": "Counter", "equals":
//                        0}]}]}]}
//
// Tracks name a child by path ("" is the animated object itself) and key its local position, rotation
// (Euler degrees) and scale, interpolated linearly, and its active flag, which holds until the next key.
// A clip without "length" lasts until its last key or event.
//
// Parameters are trigger, bool, int or float. Conditions compare with "equals", "notEquals", "greater" or
// "less" (bool: equals; float: greater, less; trigger: none, and the transition that takes it consumes
// it). "onEnd" waits until the state's clip has played through once; a transition needs it or a
// condition. Transitions from "*" are tried first and never re-enter the current state; a layer takes at
// most one transition per frame. A state without a clip ends at once.
//
// Events are bound actions as in scene data ({time, target, component, operation, argument}): "target" is
// a child path, absent or "" for the animated object; object arguments are 0 (the animated object) or
// {"id": 0, "path": child path}. Each event fires once per pass over its time.
//
// Layers apply in order, so a later layer wins on a property two layers key. The animator advances in its
// update by the frame step (game or real time; with `physics`, in each physics step by the fixed step)
// times `speed` times the state's speed, and keeps where it
// stands while disabled or hidden. A controller that cannot be read leaves the animator idle after one
// error line naming the file and the JSON path.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

namespace animation {
struct Controller;
struct LayerRun;
struct Parameter;
enum class ParameterKind : std::uint8_t;
}  // namespace animation

class Animator : public Component {
public:
    std::string controller;  ///< name of the controller, scenes/animations/<controller>.json
    float speed = 1;         ///< playback multiplier; 0 freezes the animation where it stands
    bool realTime = false;   ///< follow real time instead of game time
    /// Advance in the physics step instead of the frame: a kinematic body it moves then travels the same
    /// distance every step, and what stands on it or is pushed by it sees a steady speed.
    bool physics = false;

    Animator();
    ~Animator() override;

    static void describe(Describer<Animator>& d);

    /// Parameters by name; unknown names and names of another type change nothing and read as 0 / false.
    void set_trigger(const std::string& name);
    void reset_trigger(const std::string& name);
    void set_bool(const std::string& name, bool value);
    void set_integer(const std::string& name, int value);
    void set_float(const std::string& name, float value);
    [[nodiscard]] bool get_bool(const std::string& name);
    [[nodiscard]] int get_integer(const std::string& name);
    [[nodiscard]] float get_float(const std::string& name);
    /// The value of an integer or float parameter; nothing for a name the controller lacks in that type.
    [[nodiscard]] std::optional<int> find_integer(const std::string& name);
    [[nodiscard]] std::optional<float> find_float(const std::string& name);

    /// Playback multiplier; negative values stop it like 0. Bound as "SetSpeed".
    void set_speed(float multiplier) { speed = multiplier < 0 ? 0 : multiplier; }

    /// Switches `layer` to `state` now; it plays from its beginning from the next update on. An unknown
    /// state or layer changes nothing and logs an error.
    void play(const std::string& state, int layer);
    void play(const std::string& state) { play(state, 0); }

    /// Name of the current state of a layer; empty while idle or for a layer that does not exist.
    [[nodiscard]] std::string current_state(int layer = 0);
    /// Whether the controller was read; the first call (or awake) reads it, logging why it could not.
    [[nodiscard]] bool has_controller();

    void awake() override { (void)has_controller(); }
    /// Poses the objects as the current state stands, so a clip switched on mid-frame (a cutscene's next
    /// shot) shows its first pose in that frame, not the rig's rest pose.
    void on_enable() override;
    void update() override;
    void fixed_update() override;

private:
    void step_layers(double seconds);
    animation::Parameter* parameter(const std::string& name, animation::ParameterKind kind);
    void step_layer(size_t layer, double seconds);
    void sample(size_t layer);
    bool take_transition(size_t layer);

    std::unique_ptr<animation::Controller> controller_;
    std::vector<animation::LayerRun> layers_;
    bool load_tried_ = false;
};

}  // namespace skyramp
