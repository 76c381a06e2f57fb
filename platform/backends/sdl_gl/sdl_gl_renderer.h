#pragma once
// The desktop window: SDL2 for the window and input, OpenGL 3.3 core for drawing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/input_events.h"
#include "platform/render/renderer.h"

namespace skyramp {

struct WindowOptions {
    std::string title = "Skyramp";
    glm::ivec2 size{1600, 900};  ///< pixels
    bool fullscreen = false;
    bool vsync = true;  ///< off for benchmarks
};

class SdlGlRenderer final : public render::Renderer {
public:
    /// Opens the window and its GL context; nullptr (logged) when there is no display or no GL 3.3.
    static std::unique_ptr<SdlGlRenderer> create(const WindowOptions& options);
    ~SdlGlRenderer() override;

    void draw(const render::RenderFrame& frame, const render::MeshLibrary& meshes) override;
    void present() override;
    [[nodiscard]] glm::ivec2 window_size() const override;
    void set_resolution(glm::ivec2 window_size, bool fullscreen) override;
    bool load_image(const std::string& name, const std::string& png_path) override;
    [[nodiscard]] render::Image capture() override;

    /// Everything that happened since the last call. F1 also shows or hides the inspector.
    [[nodiscard]] std::vector<InputEvent> poll_events();

    /// The developer overlay: ImGui calls made between the frame's UI and present, while shown.
    void set_inspector(std::function<void()> draw_windows);
    void show_inspector(bool shown);
    [[nodiscard]] bool inspector_shown() const;

    /// Milliseconds each part of the frame took, when pass timing is on.
    struct PassTimes {
        double shadows = 0, minimap = 0, world = 0, scale = 0, ui = 0, present = 0;
        int draws = 0;          ///< 3D draw calls of every pass
        int64_t triangles = 0;  ///< sent by them
    };
    /// Waits for the GPU after each part of a frame and times it: the parts no longer overlap, so a frame
    /// takes a little longer, but the cost of each shows (for profiles and benchmarks).
    void time_passes(bool on);
    [[nodiscard]] const PassTimes& pass_times() const;

    /// The GL driver's name ("llvmpipe (LLVM 15.0.6, 256 bits)", ...), for logs and benchmark labels.
    [[nodiscard]] std::string gl_renderer_name() const;

    struct State;

private:
    explicit SdlGlRenderer(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace skyramp
