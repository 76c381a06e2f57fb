// Which draw items of a shipped level the frame builder calls still: their shadows are drawn once and
// kept, so one called still that moves costs a redrawn shadow map every frame.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/view/frame_builder.h"
#include "platform/view/mesh_renderer.h"
#include "tests/app/shipped_level.h"

namespace skyramp::testing {
namespace {

class StillItems : public ShippedLevelTest, public ::testing::WithParamInterface<int> {
protected:
    render::RenderFrame frame() { return build_frame(h.engine(), meshes_, {1600, 900}); }

    render::MeshLibrary meshes_;
};

bool same_pose(const render::DrawItem& a, const render::DrawItem& b) {
    return a.mesh == b.mesh && a.model == b.model;
}

TEST_P(StillItems, KeepTheirPosesWhileTheLevelIsDrivenAndTheCarIsNotOne) {
    start_level(GetParam());
    drive();
    const render::RenderFrame before = frame();
    h.advance_game(4);
    const render::RenderFrame after = frame();

    size_t still = 0;
    for (const render::DrawItem& item : before.items) {
        if (!item.is_static) continue;
        ++still;
        EXPECT_TRUE(std::any_of(after.items.begin(), after.items.end(),
                                [&](const render::DrawItem& a) { return a.is_static && same_pose(a, item); }))
            << "a still item moved or stopped being still: mesh " << item.mesh.value;
    }
    // Level 1's flagman, signs, trees and vents move, and each car is forty parts; the track still counts.
    EXPECT_GT(still, before.items.size() / 4) << "much of a level is track and scenery";

    const auto parts = car()->get_components_in_children<MeshRenderer>();
    ASSERT_FALSE(parts.empty());
    for (const MeshRenderer* part : parts) {
        const Mat4 model = part->transform().world_matrix();
        for (const render::DrawItem& item : after.items) {
            if (item.model == model) {
                EXPECT_FALSE(item.is_static) << part->game_object().path();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, StillItems, ::testing::Values(1, 9));

}  // namespace
}  // namespace skyramp::testing
