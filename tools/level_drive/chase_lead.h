#pragma once
// How far ahead of the police a drive stays. A chaser ("Police Chaser" on a KinematicMover) drives straight
// along its own forward axis from where it waits; while it drives, the car's lead is the time the chaser
// would need to reach the car's progress along that path. Once the car is past the chaser's last point it
// can no longer be caught there, and that chase is over.

#include <algorithm>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/physics/kinematic_mover.h"

namespace skyramp {

class ChaseLead {
public:
    static constexpr const char* chaser_name = "Police Chaser";

    /// Notes the chasers under `mode_root` where they wait, before any has set off.
    explicit ChaseLead(GameObject& mode_root) {
        for (GameObject* g : chasers(mode_root))
            if (const auto* mover = g->get_component<KinematicMover>())
                waiting_.push_back({g, g->transform().position(), g->transform().forward(), mover->speed,
                                    mover->speed * mover->lifetime});
    }

    /// Measures every chaser on its way against the car at `car`; `mode_root` is searched again, as a
    /// chaser is removed at the end of its run.
    void sample(GameObject& mode_root, const Vec3& car) {
        std::set<const GameObject*> present;
        for (GameObject* g : chasers(mode_root))
            if (g->shown() && !g->destroy_pending()) present.insert(g);
        for (Chaser& c : waiting_) {
            if (c.over || !present.contains(c.object)) continue;
            c.set_off = true;
            const float ahead = glm::dot(car - c.start, c.forward);
            if (ahead > c.reach) {
                c.over = true;
                continue;
            }
            const float behind = glm::dot(c.object->transform().position() - c.start, c.forward);
            least_ = std::min(least_, static_cast<double>((ahead - behind) / c.speed));
        }
    }

    /// Chasers of the mode, and how many of them have set off so far.
    [[nodiscard]] size_t chases() const { return waiting_.size(); }
    [[nodiscard]] size_t set_off() const {
        return static_cast<size_t>(
            std::ranges::count_if(waiting_, [](const Chaser& c) { return c.set_off; }));
    }
    /// The least lead in seconds over the chases so far; infinity before any.
    [[nodiscard]] double least() const { return least_; }

private:
    struct Chaser {
        const GameObject* object;
        Vec3 start, forward;
        float speed, reach;  ///< m/s; metres from the start to the end of its run
        bool set_off = false, over = false;
    };

    static std::vector<GameObject*> chasers(GameObject& root) {
        std::vector<GameObject*> out;
        std::function<void(GameObject&)> walk = [&](GameObject& g) {
            if (g.name == chaser_name) out.push_back(&g);
            for (const auto& child : g.children()) walk(*child);
        };
        walk(root);
        return out;
    }

    std::vector<Chaser> waiting_;
    double least_ = std::numeric_limits<double>::infinity();
};

}  // namespace skyramp
