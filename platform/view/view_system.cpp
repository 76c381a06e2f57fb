/*
 * Turns the engine's state into one presented frame and feeds the time it took back into the
 * choice of quality. render settles the quality source on first use, builds the frame, lets the
 * overlays add to it, applies the quality, then draws and presents. The measured time goes to the
 * probe last, so a change of quality shows from the next frame.
 */
#include "platform/view/view_system.h"

#include <chrono>

#include "platform/store/log.h"
#include "platform/store/save_store.h"
#include "platform/view/frame_builder.h"

namespace skyramp {

namespace {
double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}
}  // namespace

void ViewSystem::force_quality(std::optional<render::Quality> quality) {
    forced_ = quality;
    // Makes the next render run read_quality again, which replaces the probe and drops what it had
    // measured.
    quality_read_ = false;
}

void ViewSystem::read_quality(Engine& engine) {
    quality_read_ = true;
    const std::string stored = engine.store().get_text(quality_key);
    // A forced quality wins over the stored text, and then an unreadable stored text is not
    // reported either.
    std::optional<render::Quality> chosen = forced_ ? forced_ : render::parse_quality(stored);
    if (!forced_ && !stored.empty() && !chosen)
        log::error(std::string(quality_key) + " \"" + stored +
                   "\" is no quality; measuring the first frames");
    probe_ = chosen ? render::QualityProbe::fixed(*chosen) : render::QualityProbe();
    if (chosen) log::info(std::string("Quality: ") + render::quality_name(*chosen));
}

void ViewSystem::measure(double seconds) {
    // Taken before add, to tell the first settling from a later change.
    const bool was_settled = probe_.settled();
    const bool changed = probe_.add(seconds);
    const std::string name = render::quality_name(probe_.quality());
    if (!was_settled && probe_.settled()) log::info("Quality: " + name + " (measured)");
    if (was_settled && changed) log::info("Quality: " + name + " (frames too slow)");
}

void ViewSystem::render(Engine& engine) {
    const auto start = std::chrono::steady_clock::now();
    if (!quality_read_) read_quality(engine);
    const glm::ivec2 window = renderer_.window_size();
    engine.device().screen_width = window.x;
    engine.device().screen_height = window.y;
    render::RenderFrame frame = build_frame(engine, meshes_, window);
    for (auto& overlay : overlays_) overlay(engine, frame);
    // Runs after the overlays, so it works on the frame with their additions.
    render::apply_quality(probe_.quality(), window, frame);
    build_seconds_ = seconds_since(start);
    const auto draw_start = std::chrono::steady_clock::now();
    renderer_.draw(frame, meshes_);
    // Clearing the path makes one request save one frame.
    if (!screenshot_path_.empty()) {
        renderer_.save_screenshot(screenshot_path_);
        screenshot_path_.clear();
    }
    renderer_.present();
    draw_seconds_ = seconds_since(draw_start);
    measure(build_seconds_ + draw_seconds_);
}

}  // namespace skyramp
