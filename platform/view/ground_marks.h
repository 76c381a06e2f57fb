#pragma once
// Marks left on the ground (skid marks) that fade over game time, and the blob shadow of a moving thing,
// held as its owner last placed it.

#include <deque>
#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/render/render_frame.h"

namespace skyramp {

class GroundMarks : public Component {
public:
    int maxMarks = 600;   ///< the oldest goes when one more is laid
    float fadeTime = 10;  ///< seconds of game time a mark takes to fade away

    static void describe(Describer<GroundMarks>& d);

    /// Lays a mark that stays and fades.
    void lay(const render::Decal& mark);
    /// The blob shadow drawn from now on; none hides it.
    void hold_shadow(std::optional<render::Decal> shadow) { shadow_ = shadow; }
    void Clear();

    [[nodiscard]] size_t mark_count() const { return marks_.size(); }
    [[nodiscard]] const std::optional<render::Decal>& shadow() const { return shadow_; }

    void update() override;
    /// The marks, faded by age, and the blob shadow.
    void draw(std::vector<render::Decal>& marks, std::vector<render::Decal>& shadows) const;

private:
    struct Mark {
        render::Decal decal;
        double laid;  // game time
    };
    std::deque<Mark> marks_;
    std::optional<render::Decal> shadow_;
    double now_ = 0;
};

}  // namespace skyramp
