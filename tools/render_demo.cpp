// Draws the sample stunt course in a window; with --screenshot it saves the last frame and exits.
//   render_demo --screenshot out.png --frames 30 --width 1600 --height 900

#include <CLI/CLI.hpp>

#include "platform/backends/sdl_gl/sdl_gl_renderer.h"
#include "platform/store/log.h"
#include "platform/render/sample_scene.h"

int main(int argc, char** argv) {
    using namespace skyramp;
    CLI::App app{"Skyramp render demo"};
    std::string screenshot;
    int frames = 0;
    WindowOptions window{.title = "Skyramp render demo"};
    float render_scale = 1;
    bool shadows = true;
    bool overview = false;
    app.add_option("--screenshot", screenshot, "PNG file written from the last frame");
    app.add_option("--frames", frames, "frames to draw before exiting (0: until the window closes)");
    app.add_option("--width", window.size.x, "window width, pixels");
    app.add_option("--height", window.size.y, "window height, pixels");
    app.add_option("--render-scale", render_scale, "3D picture size relative to the window")
        ->check(CLI::Range(0.1f, 2.0f));
    // The leading "!" makes the flag store false: `shadows` starts true and --no-shadows clears
    // it.
    app.add_flag("!--no-shadows", shadows, "draw without the shadow map");
    app.add_flag("--overview", overview,
                 "look at the whole course from high up instead of following the car");
    CLI11_PARSE(app, argc, argv);

    auto log_sink = log::attach(std::make_shared<StderrSink>());
    auto renderer = SdlGlRenderer::create(window);
    if (!renderer) return 1;
    const render::SampleScene scene;
    // Without a frame count the loop has no last frame to save, so a screenshot alone draws
    // exactly one.
    if (!screenshot.empty() && frames <= 0) frames = 1;

    bool running = true;
    // Zero or fewer frames means no limit. A quit event ends the loop only after the current frame
    // has been drawn and shown.
    for (int i = 0; running && (frames <= 0 || i < frames); ++i) {
        for (const InputEvent& e : renderer->poll_events()) {
            if (e.type == InputEvent::Type::quit ||
                (e.type == InputEvent::Type::key_down && e.name == "Escape")) {
                running = false;
            }
        }
        // A fixed step keeps the saved picture the same from run to run.
        const glm::ivec2 size = renderer->window_size();
        // Scene time comes from the frame number, not from a clock: frame 30 shows the course at
        // 0.5 s.
        render::RenderFrame frame = scene.frame(static_cast<float>(i) / 60.0f, size);
        // The product is cut to whole pixels: a 1600x900 window at scale 0.5 gives an 800x450
        // picture.
        frame.render_size = glm::ivec2(glm::vec2(size) * render_scale);
        frame.light.shadows = shadows;
        // Replaces the camera that scene.frame has just set, so it has to come after that call.
        if (overview) frame.camera = render::Camera::look_at({-45, 40, 10}, {30, 6, 75});
        renderer->draw(frame, scene.meshes());
        // Saved after draw and before present. Frames count from 0, so with --frames 30 this is i
        // = 29; a picture that cannot be saved ends the program with code 1.
        if (!screenshot.empty() && i == frames - 1 && !renderer->save_screenshot(screenshot)) return 1;
        renderer->present();
    }
    return 0;
}
