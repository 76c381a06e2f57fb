#include "platform/view/view_system.h"

#include <chrono>

#include "platform/view/frame_builder.h"

namespace skyramp {

namespace {
double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}
}  // namespace

void ViewSystem::render(Engine& engine) {
    const auto start = std::chrono::steady_clock::now();
    const glm::ivec2 window = renderer_.window_size();
    engine.device().screen_width = window.x;
    engine.device().screen_height = window.y;
    render::RenderFrame frame = build_frame(engine, meshes_, window);
    for (auto& overlay : overlays_) overlay(engine, frame);
    build_seconds_ = seconds_since(start);
    const auto draw_start = std::chrono::steady_clock::now();
    renderer_.draw(frame, meshes_);
    if (!screenshot_path_.empty()) {
        renderer_.save_screenshot(screenshot_path_);
        screenshot_path_.clear();
    }
    renderer_.present();
    draw_seconds_ = seconds_since(draw_start);
}

}  // namespace skyramp
