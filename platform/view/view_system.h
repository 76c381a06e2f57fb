#pragma once
// Draws the loaded scenes each frame through a Renderer, and takes screenshots on request.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/mesh.h"
#include "platform/render/quality.h"
#include "platform/render/renderer.h"

namespace skyramp {

class ViewSystem final : public EngineSystem {
public:
    /// Adds something drawn over the scene's own screen elements (the ads the SDK shows, for one).
    using Overlay = std::function<void(Engine&, render::RenderFrame&)>;

    /// The store key of the player's quality ("low", "medium" or "high"); without it the first frames
    /// are measured.
    static constexpr const char* quality_key = "RenderQuality";

    explicit ViewSystem(render::Renderer& renderer) : renderer_(renderer) {}

    void render(Engine& engine) override;
    void add_overlay(Overlay overlay) { overlays_.push_back(std::move(overlay)); }
    /// Writes the next frame drawn to a PNG file.
    void request_screenshot(std::string path) { screenshot_path_ = std::move(path); }
    [[nodiscard]] bool screenshot_pending() const { return !screenshot_path_.empty(); }
    [[nodiscard]] render::MeshLibrary& meshes() { return meshes_; }
    /// Seconds the last frame spent gathering the scene, and drawing it.
    [[nodiscard]] double last_build_seconds() const { return build_seconds_; }
    [[nodiscard]] double last_draw_seconds() const { return draw_seconds_; }
    /// Draws at `quality` whatever the store says (the command line's choice); none goes back to the store.
    void force_quality(std::optional<render::Quality> quality);
    /// The quality frames are drawn at now.
    [[nodiscard]] render::Quality quality() const { return probe_.quality(); }

private:
    render::Renderer& renderer_;
    render::MeshLibrary meshes_;
    std::vector<Overlay> overlays_;
    /// Settles the quality from the store on the first frame, or leaves it to the measurement.
    void read_quality(Engine& engine);
    /// Counts a drawn frame towards the measurement, and says what it chose, and when it steps down later.
    void measure(double seconds);

    std::string screenshot_path_;
    double build_seconds_ = 0, draw_seconds_ = 0;
    std::optional<render::Quality> forced_;
    bool quality_read_ = false;
    render::QualityProbe probe_;
};

}  // namespace skyramp
