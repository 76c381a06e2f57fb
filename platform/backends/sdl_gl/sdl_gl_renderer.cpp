/*
 * Opens an SDL window with an OpenGL context and turns a RenderFrame into a picture in it, from
 * shadow map to 2D layer. create builds a State that holds the window, the contexts and the GPU
 * objects, and its destructor takes down whatever open managed to build. draw renders shadows,
 * minimap, world and UI in that order into the back buffer; present then shows it, and capture can
 * read it only between the two. State also carries the pass timings and the inspector flag, which
 * poll_events toggles and draw_ui obeys.
 */
#include "platform/backends/sdl_gl/sdl_gl_renderer.h"

#include <algorithm>
#include <chrono>

#include <SDL2/SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "platform/backends/sdl_gl/gl_api.h"
#include "platform/backends/sdl_gl/picture_copy.h"
#include "platform/backends/sdl_gl/scene_renderer.h"
#include "platform/backends/sdl_gl/sdl_input.h"
#include "platform/backends/sdl_gl/ui_renderer.h"
#include "platform/store/log.h"

namespace skyramp {

namespace {

// Shared by create and the State destructor, so that what is started is exactly what is stopped.
constexpr Uint32 subsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER;

// Everything that owns GL objects, so it can go while the context is still current.
struct Gpu {
    gl::SceneRenderer scene;
    gl::UiRenderer ui;
    gl::PictureCopy copy;
    gl::RenderTarget offscreen;  // the 3D picture when it is smaller than the window
    gl::RenderTarget minimap;
};

// Reads SDL's last error at the moment of the call, so it must run before another SDL call can
// replace the message.
std::string sdl_failure(const std::string& what) {
    return what + ": " + SDL_GetError();
}

ImVec2 im(glm::vec2 v) {
    return {v.x, v.y};
}
// Packs 0 to 1 floats into the 8 bits a channel that draw lists take; values outside that range
// are clamped.
ImU32 im_colour(glm::vec4 c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

// Adds the picture and its border to the draw list as a rounded rectangle. The radius is held to
// half the shorter side: 80 on a 200 by 120 view becomes 60, which makes the short ends half
// circles.
void add_minimap(ImDrawList& list, const render::SecondView& view, const gl::Texture& picture) {
    const ImVec2 lo = im(view.screen_position), hi = im(view.screen_position + view.screen_size);
    const float radius = std::min(view.corner_radius, std::min(view.screen_size.x, view.screen_size.y) / 2);
    // Render targets hold their rows bottom up.
    list.AddImageRounded(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(picture.id())), lo, hi,
                         ImVec2(0, 1), ImVec2(1, 0), IM_COL32_WHITE, radius);
    // Added after the picture so that it lies on top, with the same radius so that the corners
    // match.
    if (view.border_width > 0)
        list.AddRect(lo, hi, im_colour(view.border_colour), radius, 0, view.border_width);
}

}  // namespace

// The pointers stay null until open reaches them, which lets the destructor clean up after a
// failure at any step.
struct SdlGlRenderer::State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ImGuiContext* imgui = nullptr;
    bool imgui_platform = false;
    // Held by pointer so that the destructor can drop the GL objects before it deletes the
    // context.
    std::unique_ptr<Gpu> gpu;
    sdl::InputTranslator input;
    std::function<void()> inspector;
    bool inspector_shown = false;
    bool drawn = false;  // the back buffer holds a frame not yet presented
    std::string gl_name;
    bool timing = false;
    PassTimes times;
    // When the pass being timed began; end_pass moves it on, so consecutive passes need no start
    // call of their own.
    std::chrono::steady_clock::time_point pass_start;

    /// With timing on, waits for the GPU and puts the milliseconds since the last pass ended in `into`.
    void end_pass(double& into) {
        if (!timing) return;
        // GL calls may return before the GPU has done the work; without this wait the clock would
        // mostly measure the time to queue it.
        gl::Finish();
        const auto now = std::chrono::steady_clock::now();
        into = std::chrono::duration<double, std::milli>(now - pass_start).count();
        pass_start = now;
    }

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        // GL objects have to be deleted while their context is current, so they go first. The
        // ImGui platform layer goes before the ImGui context it is attached to, and the GL context
        // before its window.
        gpu.reset();
        if (imgui_platform) ImGui_ImplSDL2_Shutdown();
        if (imgui) ImGui::DestroyContext(imgui);
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(subsystems);
    }

    bool open(const WindowOptions& options);
    /// Renders the second view into its target; false when the frame has none (or it failed).
    bool draw_minimap(const render::RenderFrame& frame, const render::MeshLibrary& meshes);
    /// Renders the main view at the frame's render size and scales it into the window.
    void draw_world(const render::RenderFrame& frame, const render::MeshLibrary& meshes, glm::ivec2 window);
    void draw_ui(const render::RenderFrame& frame, bool minimap, glm::ivec2 size);
};

#ifdef __EMSCRIPTEN__
// The browser's WebGL 2 is OpenGL ES 3.0.
constexpr int gl_minor_version = 0;
constexpr int gl_profile = SDL_GL_CONTEXT_PROFILE_ES;
constexpr gl::Dialect gl_dialect = gl::Dialect::es;
#else
constexpr int gl_minor_version = 3;
constexpr int gl_profile = SDL_GL_CONTEXT_PROFILE_CORE;
// Goes to each init in open and has to match the profile requested above.
constexpr gl::Dialect gl_dialect = gl::Dialect::desktop;
#endif

// Runs the steps in the order they depend on each other: attributes before the window that uses
// them, context before function loading, loading before the first gl call. On failure it just
// returns false, and create drops the State to undo the finished steps.
bool SdlGlRenderer::State::open(const WindowOptions& options) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gl_minor_version);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gl_profile);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // No sRGB framebuffer: software GLX has no such visual and the window would not open; the
    // shaders encode gamma themselves.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              options.size.x, options.size.y, flags);
    if (!window) {
        log::error(sdl_failure("cannot open a window"));
        return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
        log::error(sdl_failure("cannot create an OpenGL 3.3 context"));
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    if (!gl::load(SDL_GL_GetProcAddress)) return false;
    // Acts on the current context, so it has to follow SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    gl_name = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
    log::info("OpenGL " + std::string(reinterpret_cast<const char*>(gl::GetString(GL_VERSION))) + " on " +
              gl_name);

    IMGUI_CHECKVERSION();
    imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the inspector keeps no layout file in the working folder
    io.LogFilename = nullptr;
    // Remembered so that the destructor shuts this layer down only if it started.
    imgui_platform = ImGui_ImplSDL2_InitForOpenGL(window, context);
    gpu = std::make_unique<Gpu>();
    // Stops at the first init that fails, and create then returns null.
    return gpu->scene.init(gl_dialect) && gpu->ui.init(gl_dialect) && gpu->copy.init(gl_dialect);
}

// State is made only after SDL has started, because its destructor stops the subsystems. If open
// fails, leaving this function destroys the partly built State.
std::unique_ptr<SdlGlRenderer> SdlGlRenderer::create(const WindowOptions& options) {
    if (SDL_InitSubSystem(subsystems) != 0) {
        log::error(sdl_failure("cannot start SDL video"));
        return nullptr;
    }
    auto state = std::make_unique<State>();
    if (!state->open(options)) return nullptr;
    return std::unique_ptr<SdlGlRenderer>(new SdlGlRenderer(std::move(state)));
}

SdlGlRenderer::SdlGlRenderer(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Defined here, where State is a complete type: the header only declares it, and unique_ptr needs
// the full type to delete it.
SdlGlRenderer::~SdlGlRenderer() = default;

// Gives drawable pixels, which can outnumber SDL's window units: an 800 by 450 window at double
// scale gives 1600 by 900.
glm::ivec2 SdlGlRenderer::window_size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(state_->window, &w, &h);
    return {w, h};
}

// Shadows come first because the world pass reads their map, and the minimap is rendered before
// the UI that shows its texture. An empty window returns before any of this, leaving the last
// times and the drawn flag as they were.
void SdlGlRenderer::draw(const render::RenderFrame& frame, const render::MeshLibrary& meshes) {
    State& s = *state_;
    ImGui::SetCurrentContext(s.imgui);
    const glm::ivec2 window = window_size();
    if (window.x <= 0 || window.y <= 0) return;  // minimised
    s.pass_start = std::chrono::steady_clock::now();
    s.gpu->scene.render_shadows(frame, meshes);
    s.end_pass(s.times.shadows);
    const bool minimap = s.draw_minimap(frame, meshes);
    s.end_pass(s.times.minimap);
    // draw_world times the scaling only when it goes through the offscreen target, so a value from
    // an earlier frame would otherwise linger.
    s.times.scale = 0;
    s.draw_world(frame, meshes, window);
    s.draw_ui(frame, minimap, window);
    s.end_pass(s.times.ui);
    // Taking the counts also resets them, so they cover this frame's shadow, minimap and world
    // passes but not the UI, which another renderer draws.
    const gl::SceneRenderer::Counts counts = s.gpu->scene.take_counts();
    s.times.draws = counts.draws;
    s.times.triangles = counts.triangles;
    s.drawn = true;
}

bool SdlGlRenderer::State::draw_minimap(const render::RenderFrame& frame, const render::MeshLibrary& meshes) {
    const render::SecondView& map = frame.minimap;
    if (!map.enabled || map.resolution.x <= 0 || map.resolution.y <= 0) return false;
    // Each side is capped on its own, so 4096 by 1024 becomes 2048 by 1024.
    if (!gpu->minimap.ensure(glm::min(map.resolution, glm::ivec2(2048)), true, true)) return false;
    gpu->minimap.bind();
    gpu->scene.render_view(
        frame, meshes, map.camera, gpu->minimap.size(),
        {.sky = false, .fog = false, .shadows = false, .effects = false, .clear_colour = map.background});
    return true;
}

void SdlGlRenderer::State::draw_world(const render::RenderFrame& frame, const render::MeshLibrary& meshes,
                                      glm::ivec2 window) {
    // A render size that is not positive on both axes means the window's own size. Otherwise each
    // axis is capped at twice the window: 4000 by 1000 asked of a 1600 by 900 window gives 3200 by
    // 1000.
    const glm::ivec2 picture =
        frame.render_size.x > 0 && frame.render_size.y > 0 ? glm::min(frame.render_size, window * 2) : window;
    const gl::ViewOptions view{.clear_colour = glm::vec4(frame.fog.colour, 1)};
    // At equal sizes the world goes straight into the window's framebuffer, which saves the
    // offscreen target and the copy.
    if (picture == window) {
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        gpu->scene.render_view(frame, meshes, frame.camera, window, view);
        end_pass(times.world);
    } else if (gpu->offscreen.ensure(picture, true, true)) {
        gpu->offscreen.bind();
        gpu->scene.render_view(frame, meshes, frame.camera, picture, view);
        end_pass(times.world);
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        gpu->copy.draw(gpu->offscreen.colour(), picture, window);
        end_pass(times.scale);
    }
    // The UI draws into whatever is bound. If the offscreen target could not be made, the world is
    // skipped, and without this line the minimap's target could still be bound.
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Builds the 2D layer in ImGui's background list, which lies behind ImGui windows, so the
// inspector appears on top. The minimap is added first and the frame's UI can cover it.
void SdlGlRenderer::State::draw_ui(const render::RenderFrame& frame, bool minimap, glm::ivec2 size) {
    ImGui_ImplSDL2_NewFrame();
    // The 2D layer is laid out in drawable pixels, whatever the desktop's scaling.
    ImGuiIO& io = ImGui::GetIO();
    // Overwrites the size that the platform layer has just set in window units; it must be in
    // place before ImGui::NewFrame reads it.
    io.DisplaySize = ImVec2(static_cast<float>(size.x), static_cast<float>(size.y));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    ImGui::NewFrame();
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    if (minimap) add_minimap(list, frame.minimap, gpu->minimap.colour());
    gpu->ui.build(frame.ui, list);
    // ImGui accepts windows only between NewFrame and Render, so the callback has to run here.
    if (inspector_shown && inspector) inspector();
    ImGui::Render();
    gpu->ui.render(*ImGui::GetDrawData(), size);
}

void SdlGlRenderer::present() {
    // Restarts the clock so that the time the caller spent between draw and present is not
    // counted.
    state_->pass_start = std::chrono::steady_clock::now();
    SDL_GL_SwapWindow(state_->window);
    state_->end_pass(state_->times.present);
    // After a swap the back buffer's contents are undefined, so capture must refuse until the next
    // draw.
    state_->drawn = false;
}

// Clears the old figures on either change. With timing off the milliseconds stay zero, but draw
// still fills in the draw and triangle counts.
void SdlGlRenderer::time_passes(bool on) {
    state_->timing = on;
    state_->times = {};
}
const SdlGlRenderer::PassTimes& SdlGlRenderer::pass_times() const {
    return state_->times;
}

// Reads the undisplayed frame back from the GPU; gives an empty image before the first draw and
// after present.
render::Image SdlGlRenderer::capture() {
    if (!state_->drawn) return {};
    render::Image image;
    const glm::ivec2 size = window_size();
    image.width = size.x;
    image.height = size.y;
    image.rgba.resize(static_cast<size_t>(size.x) * size.y * 4);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl::ReadBuffer(GL_BACK);
    // Packs rows without padding, which the row arithmetic below relies on: a row of 3 pixels is
    // 12 bytes, but an alignment of 8 would make it 16.
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL reads rows bottom up; the window may keep no alpha worth saving.
    const size_t row = static_cast<size_t>(size.x) * 4;
    // Swaps rows in place from the outside in. With 5 rows, 0 trades with 4 and 1 with 3, while
    // the middle one stays put.
    for (int y = 0; y < size.y / 2; ++y) {
        std::swap_ranges(image.rgba.begin() + static_cast<ptrdiff_t>(y * row),
                         image.rgba.begin() + static_cast<ptrdiff_t>((y + 1) * row),
                         image.rgba.begin() + static_cast<ptrdiff_t>((size.y - 1 - y) * row));
    }
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

// Fullscreen takes the desktop's size, so `size` counts only in a window, and is applied after
// fullscreen has been left. A size that is not positive keeps the current one.
void SdlGlRenderer::set_resolution(glm::ivec2 size, bool fullscreen) {
    SDL_SetWindowFullscreen(state_->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!fullscreen && size.x > 0 && size.y > 0) SDL_SetWindowSize(state_->window, size.x, size.y);
}

bool SdlGlRenderer::load_image(const std::string& name, const std::string& png_path) {
    return state_->gpu->ui.load_image(name, png_path);
}

std::vector<InputEvent> SdlGlRenderer::poll_events() {
    State& s = *state_;
    ImGui::SetCurrentContext(s.imgui);
    std::vector<InputEvent> events;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        // Ignoring repeats keeps a held F1 from flickering the inspector. The key press still goes
        // on to translate like other keys.
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1 && !e.key.repeat)
            s.inspector_shown = !s.inspector_shown;
        // Worked out for each event after the toggle, so F1 affects clicks later in the same
        // batch. ImGui updates WantCaptureMouse in NewFrame, so it reflects the last frame drawn.
        const bool pointer_free = !(s.inspector_shown && ImGui::GetIO().WantCaptureMouse);
        if (auto event = s.input.translate(e, s.window, pointer_free)) events.push_back(std::move(*event));
    }
    return events;
}

// Replaces the earlier callback; an empty function is allowed, since draw_ui checks before calling
// it.
void SdlGlRenderer::set_inspector(std::function<void()> draw_windows) {
    state_->inspector = std::move(draw_windows);
}
void SdlGlRenderer::show_inspector(bool shown) {
    state_->inspector_shown = shown;
}
bool SdlGlRenderer::inspector_shown() const {
    return state_->inspector_shown;
}
std::string SdlGlRenderer::gl_renderer_name() const {
    return state_->gl_name;
}

}  // namespace skyramp
