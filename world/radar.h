#pragma once
// The radar centre: every tracked object carries a blip the radar camera sees while it is in range, and a
// border blip pinned to the edge of the range in its direction while it is beyond.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/game_object.h"

namespace skyramp {

class Radar : public Component {
public:
    std::vector<Ref<GameObject>> trackedObjects;
    std::vector<Ref<GameObject>> radarObjects;   ///< blips, one per tracked object, same order; built here
    Ref<GameObject> radarTemplate;               ///< a blip, with its visible child "radarSprite"
    std::vector<Ref<GameObject>> borderObjects;  ///< border blips, one per tracked object, same order
    float switchDistance = 100;                  ///< range, world units
    Ref<GameObject> helpPivot;                   ///< at the radar's centre, turned to aim at each blip

    static void describe(Describer<Radar>& d);

    void start() override;
    void fixed_update() override;

    /// Tracks `Obj` and builds every blip again; an object already tracked, or none, changes nothing.
    void AddRadarObject(GameObject* Obj);
    /// Takes `Obj` and its blips off the radar; nothing while the radar is hidden or `Obj` is not tracked.
    void RemoveRadarObject(GameObject* Obj);

private:
    void build();
    void destroy_blips();
    [[nodiscard]] GameObject* spawn_blip(GameObject& tracked);
    void place_on_rim(GameObject& blip, GameObject& border, Vec3 centre);
};

}  // namespace skyramp
