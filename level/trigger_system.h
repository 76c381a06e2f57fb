#pragma once
// Trigger zones that react only to colliders carrying one of a list of tags, and the level's generic one,
// which also hides the respawn button while the car is inside a scripted stretch.

#include <string>
#include <vector>

#include "platform/core/bindable_event.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace skyramp {

/// The fields every tag-filtered zone shares; an empty tag list never reacts.
class TaggedZone : public Component {
public:
    std::vector<std::string> tagsToDetect;
    CustomEvents TriggerEnterEvent;
    CustomEvents TriggerExitEvent;

    /// Exact, case-sensitive match against `tagsToDetect`.
    [[nodiscard]] bool detects(const std::string& tag) const;

protected:
    template <class Zone>
    static void describe_zone(Describer<Zone>& d) {
        d.field("tagsToDetect", &TaggedZone::tagsToDetect)
            .field("TriggerEnterEvent", &TaggedZone::TriggerEnterEvent)
            .field("TriggerExitEvent", &TaggedZone::TriggerExitEvent);
    }
};

class TriggerSystem : public TaggedZone {
public:
    /// A zone whose object has this name leaves the respawn button alone.
    static constexpr const char* keeps_respawn_name = "_Trigger";

    static void describe(Describer<TriggerSystem>& d);

    /// Counts the collider's own tag or the tag of the topmost object above it.
    void on_trigger_enter(Collider& other) override;
    /// Counts only the collider's own tag.
    void on_trigger_exit(Collider& other) override;

private:
    void hide_respawn_button() const;
};

}  // namespace skyramp
