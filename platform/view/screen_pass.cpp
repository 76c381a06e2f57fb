/*
 * Gathers the painters' texture draws and turns at most one of them into the frame's second view.
 * run_screen_pass lets every painter record into a local ScreenPass, then walks the records in
 * paint order and stops at the first whose texture has a camera. If none has, the second view is
 * left as it came.
 */
#include "platform/view/screen_pass.h"

#include "platform/view/camera.h"
#include "platform/view/screen_material.h"

namespace skyramp {

void ScreenPass::draw_texture(const std::string& texture, const ScreenMaterial& material,
                              render::UiRect rect) {
    const Color& c = material.borderColor;
    // The radius follows the width alone: 0.5 on a rect 200 pixels wide gives 100.
    draws_.push_back(TextureDraw{texture, rect, material.cornerRadius * rect.size.x, material.borderWidth,
                                 glm::vec4(c.r, c.g, c.b, c.a)});
}

void run_screen_pass(const std::vector<ScreenPainter*>& painters,
                     const std::map<std::string, const Camera*>& targets, glm::ivec2 window,
                     render::RenderFrame& frame) {
    ScreenPass pass(window);
    for (ScreenPainter* painter : painters) painter->paint(pass);
    for (const TextureDraw& draw : pass.draws()) {
        const auto camera = targets.find(draw.texture);
        if (camera == targets.end()) continue;
        // The renderer keeps one second view; the first painted texture takes it.
        render::SecondView& view = frame.minimap;
        view.enabled = true;
        view.camera = camera->second->view();
        view.screen_position = draw.rect.position;
        view.screen_size = draw.rect.size;
        // Each side is raised to at least 64 pixels: 200 by 30 renders at 200 by 64.
        view.resolution = glm::max(glm::ivec2(draw.rect.size), glm::ivec2(64));
        view.corner_radius = draw.corner_radius;
        view.background = {camera->second->background.r, camera->second->background.g,
                           camera->second->background.b, camera->second->background.a};
        view.border_width = draw.border_width;
        view.border_colour = draw.border_colour;
        return;
    }
}

}  // namespace skyramp
