#pragma once
// The one drawing interface the game talks to; a window backend or the headless NullRenderer sits behind it.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/mesh.h"
#include "platform/render/render_frame.h"

namespace skyramp::render {

/// RGBA pixels, 8 bits each, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    [[nodiscard]] bool empty() const { return rgba.empty(); }
};

class Renderer {
public:
    virtual ~Renderer() = default;

    /// Draws a frame into the hidden buffer; meshes are read from `meshes` (copied to the GPU once per id).
    virtual void draw(const RenderFrame& frame, const MeshLibrary& meshes) = 0;
    /// Shows the frame drawn last.
    virtual void present() = 0;

    /// Drawable size of the window in pixels.
    [[nodiscard]] virtual glm::ivec2 window_size() const = 0;
    /// Resizes the window (or switches to full screen at the desktop's size); the next frame uses it.
    virtual void set_resolution(glm::ivec2 window_size, bool fullscreen) = 0;

    /// Makes a PNG file usable as a UiImage sprite under `name`; false (logged) when it cannot be read.
    virtual bool load_image(const std::string& name, const std::string& png_path) = 0;

    /// The picture drawn last, read back between draw() and present(); empty when there is none.
    [[nodiscard]] virtual Image capture() = 0;
    /// Writes capture() to a PNG file; false (logged) when there is no picture or the file fails.
    bool save_screenshot(const std::string& png_path);
};

/// Writes an image as PNG; false (logged) when the file cannot be written.
bool write_png(const Image& image, const std::string& path);

/// Draws nothing, for headless runs; it reports the window size it is given.
class NullRenderer final : public Renderer {
public:
    explicit NullRenderer(glm::ivec2 window_size = {1600, 900}) : size_(window_size) {}
    void draw(const RenderFrame&, const MeshLibrary&) override {}
    void present() override {}
    [[nodiscard]] glm::ivec2 window_size() const override { return size_; }
    void set_resolution(glm::ivec2 window_size, bool) override { size_ = window_size; }
    bool load_image(const std::string&, const std::string&) override { return true; }
    [[nodiscard]] Image capture() override { return {}; }

private:
    glm::ivec2 size_;
};

}  // namespace skyramp::render
