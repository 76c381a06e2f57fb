#pragma once
// Draws the loaded scenes each frame through a Renderer, and takes screenshots on request.

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"

namespace skyramp {

class ViewSystem final : public EngineSystem {
public:
    /// Adds something drawn over the scene's own screen elements (the ads the SDK shows, for one).
    using Overlay = std::function<void(Engine&, render::RenderFrame&)>;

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

private:
    render::Renderer& renderer_;
    render::MeshLibrary meshes_;
    std::vector<Overlay> overlays_;
    std::string screenshot_path_;
    double build_seconds_ = 0, draw_seconds_ = 0;
};

}  // namespace skyramp
