/*
 * Saves pictures as PNG files: save_screenshot reads back the last drawn picture and hands it to
 * write_png.
 */
#include "platform/render/renderer.h"

#include <stb/stb_image_write.h>

#include "platform/store/log.h"

namespace skyramp::render {

bool Renderer::save_screenshot(const std::string& png_path) {
    const Image image = capture();
    if (image.empty()) {
        log::error("screenshot " + png_path + ": no picture has been drawn");
        return false;
    }
    return write_png(image, png_path);
}

bool write_png(const Image& image, const std::string& path) {
    // Rows are tightly packed, so the stride is four bytes times the width; a zero result means
    // failure.
    if (stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) == 0) {
        log::error("cannot write image " + path);
        return false;
    }
    return true;
}

}  // namespace skyramp::render
