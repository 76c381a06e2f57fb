#pragma once
// What the scenario runner prints about the game, as JSON: instants, animators, audio sources, bound events
// and the screen pass's drawing list.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device/device.h"
#include "platform/render/render_frame.h"

namespace skyramp {

class Animator;
class BindableEvent;
class GameObject;

/// Parses "2026-12-23T10:00:00Z", with fractional seconds ("…:00.25Z") and a "+hh:mm"/"-hh:mm" offset
/// allowed, as an instant.
[[nodiscard]] std::optional<WallTime> parse_instant(const std::string& text);
/// An instant in UTC, "2026-12-23T10:00:00Z", with milliseconds when it has a fraction of a second.
[[nodiscard]] std::string format_instant(WallTime t);

/// {"controller", "layers": [{"name", "state"}], "parameters": {name: value}}; triggers are not listed,
/// as the animator keeps no readable trace of a set one.
[[nodiscard]] nlohmann::json animator_json(Animator& animator);
/// Every AudioSource of an object: clip, playing, muted, volume, pitch, loop, group and position.
[[nodiscard]] nlohmann::json audio_sources_json(const GameObject& object);
/// The actions bound to an event: target path, component, operation and argument.
[[nodiscard]] nlohmann::json actions_json(const BindableEvent& event);
/// The 2D commands of a frame in drawing order: kind, rectangle [x, y, w, h] in window pixels, and the
/// image or text; clip pushes and pops are left out.
[[nodiscard]] nlohmann::json ui_commands_json(const std::vector<render::UiCommand>& commands);

}  // namespace skyramp
