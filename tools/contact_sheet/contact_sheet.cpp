// `skyramp-contact-sheet --out sheet.png --columns 5 a.png:Label b.png:Label ...`: the pictures scaled to
// one tile size and laid out in rows, each with its label, so levels can be compared side by side.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_easy_font.h>
#include <stb/stb_image_write.h>

namespace {

// Decodes each picture to RGB bytes, averages it into its grid cell on one shared sheet, draws the
// label over it and finally writes the sheet as a PNG. The sheet is sized and filled before the
// first picture, and the drawing helpers write straight into its buffer. A label has to follow its
// picture, since it darkens the pixels already there. The first picture that cannot be read ends
// the run with code 1, before any output is written.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    // Rows lie top to bottom without padding, three bytes a pixel. The index is not checked, so
    // callers keep x and y within the sheet.
    std::uint8_t* at(int x, int y) { return &rgb[3 * (static_cast<size_t>(y) * width + x)]; }
};

/// The picture box-filtered down (or sampled up) into a tile of the sheet at (left, top).
void paste_scaled(const std::uint8_t* src, int sw, int sh, Image& sheet, int left, int top, int tw, int th) {
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            // The source columns averaged for this pixel run from x0 up to, not including, x1.
            // Shrinking 800 to 400, x = 10 averages columns 20 and 21. Enlarging 200 to 400, x =
            // 10 gives 5 for both bounds, and the max moves x1 to 6, so the box is never empty and
            // n below never zero.
            const int x0 = x * sw / tw, x1 = std::max(x0 + 1, (x + 1) * sw / tw);
            const int y0 = y * sh / th, y1 = std::max(y0 + 1, (y + 1) * sh / th);
            unsigned sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 3; ++c) sum[c] += src[3 * (static_cast<size_t>(sy) * sw + sx) + c];
            const unsigned n = static_cast<unsigned>((x1 - x0) * (y1 - y0));
            for (int c = 0; c < 3; ++c)
                sheet.at(left + x, top + y)[c] = static_cast<std::uint8_t>(sum[c] / n);
        }
}

/// A label in white on a dark band at the tile's top left, drawn from stb's quad font at `scale`.
void label(Image& sheet, int left, int top, const std::string& text, int scale) {
    // At 64 bytes a quad this holds 1024 quads; stb stops printing when the buffer is full.
    std::vector<char> quads(64 * 1024);
    const int count = stb_easy_font_print(0, 0, const_cast<char*>(text.c_str()), nullptr, quads.data(),
                                          static_cast<int>(quads.size()));
    // The 4 extra font units leave 2 on each side of the text, matching the + 2 in the quad
    // positions below.
    const int band_w = (stb_easy_font_width(const_cast<char*>(text.c_str())) + 4) * scale;
    const int band_h = 14 * scale;
    for (int y = top; y < std::min(top + band_h, sheet.height); ++y)
        for (int x = left; x < std::min(left + band_w, sheet.width); ++x)
            for (int c = 0; c < 3; ++c) sheet.at(x, y)[c] = static_cast<std::uint8_t>(sheet.at(x, y)[c] / 4);
    // Each quad is four vertices of 16 bytes: x, y, z as floats, then a colour.
    const auto* v = reinterpret_cast<const float*>(quads.data());
    // Sixteen floats make one quad. Its first vertex (v[0], v[1]) and third (v[8], v[9]) are
    // opposite corners, enough to fill the rectangle.
    for (int q = 0; q < count; ++q, v += 16) {
        // The cast comes before the scaling, so edges land on whole font units: v[0] = 5 at scale
        // 2 gives left + 14.
        const int x0 = left + static_cast<int>(v[0] + 2) * scale,
                  y0 = top + static_cast<int>(v[1] + 3) * scale;
        const int x1 = left + static_cast<int>(v[8] + 2) * scale,
                  y1 = top + static_cast<int>(v[9] + 3) * scale;
        for (int y = std::max(y0, 0); y < std::min(y1, sheet.height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, sheet.width); ++x)
                std::fill_n(sheet.at(x, y), 3, std::uint8_t{255});
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Lays pictures out side by side, scaled to one tile size, each with its label"};
    std::string out;
    int columns = 5, tile_width = 400, tile_height = 225, gap = 6;
    std::vector<std::string> pictures;
    app.add_option("--out", out, "PNG to write")->required();
    app.add_option("--columns", columns, "tiles per row")->check(CLI::PositiveNumber);
    app.add_option("--tile-width", tile_width, "tile width in pixels")->check(CLI::PositiveNumber);
    app.add_option("--tile-height", tile_height, "tile height in pixels")->check(CLI::PositiveNumber);
    app.add_option("pictures", pictures, "PNG files, each optionally followed by :Label")->required();
    CLI11_PARSE(app, argc, argv);

    // Rounds up so a part-filled row counts: 7 pictures in 5 columns give (7 + 4) / 5 = 2 rows.
    const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
    Image sheet;
    // One gap more than there are tiles, for the outer edges: 5 * 400 + 6 * 6 = 2036 pixels.
    sheet.width = columns * tile_width + (columns + 1) * gap;
    sheet.height = rows * tile_height + (rows + 1) * gap;
    sheet.rgb.assign(static_cast<size_t>(sheet.width) * sheet.height * 3, 24);
    for (size_t i = 0; i < pictures.size(); ++i) {
        // The last colon splits file from label, so a label cannot contain one itself.
        const size_t colon = pictures[i].rfind(':');
        const std::string file = colon == std::string::npos ? pictures[i] : pictures[i].substr(0, colon);
        const std::string text = colon == std::string::npos ? "" : pictures[i].substr(colon + 1);
        int w = 0, h = 0, channels = 0;
        std::uint8_t* pixels = stbi_load(file.c_str(), &w, &h, &channels, 3);
        if (!pixels) {
            std::cerr << file << ": " << stbi_failure_reason() << "\n";
            return 1;
        }
        // With the defaults, i = 7 is column 2 of row 1: left = 6 + 2 * 406 = 818, top = 6 + 231 =
        // 237.
        const int left = gap + static_cast<int>(i % columns) * (tile_width + gap);
        const int top = gap + static_cast<int>(i / columns) * (tile_height + gap);
        paste_scaled(pixels, w, h, sheet, left, top, tile_width, tile_height);
        stbi_image_free(pixels);
        if (!text.empty()) label(sheet, left, top, text, 2);
    }
    if (!stbi_write_png(out.c_str(), sheet.width, sheet.height, 3, sheet.rgb.data(), sheet.width * 3)) {
        std::cerr << out << ": could not be written\n";
        return 1;
    }
    return 0;
}
