// Opens the real SDL + OpenGL window, so it needs a display (window_display.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>
#include <stb/stb_image.h>

#include "platform/backends/sdl_gl/gl_api.h"
#include "platform/backends/sdl_gl/picture_copy.h"
#include "platform/backends/sdl_gl/scene_renderer.h"
#include "platform/backends/sdl_gl/sdl_gl_renderer.h"
#include "platform/render/sample_scene.h"
#include "platform/store/log.h"
#include "tests/platform/render/window_display.h"

// Mesa's software driver and D-Bus keep a few allocations until they are unloaded, and frames of an
// unloaded library have no name in a leak report. Pinning the loaded libraries keeps them named, so
// the sanitizer build can leave exactly these out.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by its name and reads one pattern per line, so the name
    // and the C linkage must stay as they are.
    return "leak:_dri.so\nleak:libdbus-1.so\n";
}

namespace skyramp {
namespace {

using namespace render;

// Reopens each shared library already in the process with RTLD_NODELETE, so a later dlclose leaves
// it mapped. RTLD_NOLOAD keeps the call from bringing in anything new.
void pin_loaded_libraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // The main program is usually listed with an empty name and needs no pinning.
            if (info->dlpi_name && *info->dlpi_name)
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero goes on to the next library; any other value would end the walk.
            return 0;
        },
        nullptr);
}

// Takes the colour of one four-byte pixel and leaves out alpha: (2, 1) in a picture 480 wide
// starts at byte (480 + 2) * 4 = 1928. The position is not checked against the picture, so callers
// must stay inside it.
glm::ivec3 pixel(const Image& image, glm::ivec2 at) {
    const size_t i = (static_cast<size_t>(at.y) * image.width + at.x) * 4;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
}

// Includes lo and leaves out hi. The area must not be empty, or the division is by zero.
glm::vec3 average(const Image& image, glm::ivec2 lo, glm::ivec2 hi) {
    glm::vec3 sum(0);
    for (int y = lo.y; y < hi.y; ++y) {
        for (int x = lo.x; x < hi.x; ++x) sum += glm::vec3(pixel(image, {x, y}));
    }
    return sum / static_cast<float>((hi.x - lo.x) * (hi.y - lo.y));
}

// Each channel has to agree by itself, so a change of hue at equal brightness does not pass.
bool near(glm::ivec3 a, glm::ivec3 b, int tolerance = 2) {
    const glm::ivec3 d = glm::abs(a - b);
    return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
}

// A sum, not a mean: it runs from 0 to 765, and the thresholds in the tests are on that scale.
int brightness(glm::ivec3 c) {
    return c.x + c.y + c.z;
}

// Opens a window for each test and keeps a log sink attached meanwhile. Most tests build a frame,
// often from ground_frame(), pass it through draw() to get a picture, and use on_screen() to find
// the pixels worth comparing.
class Window : public testing::Test {
protected:
    void SetUp() override {
        require_display();
        // FAIL and GTEST_SKIP return only from require_display() itself, so SetUp has to look at
        // the outcome before it goes on to open a window.
        if (IsSkipped() || HasFatalFailure()) return;
        renderer_ = SdlGlRenderer::create({.title = "render test", .size = {480, 270}, .vsync = false});
        ASSERT_NE(renderer_, nullptr);
        // Comes after create(), because the graphics driver is loaded along with the window and
        // would be missed any earlier.
        pin_loaded_libraries();
        // The window may not get the size asked for, so the tests calculate from this one.
        size_ = renderer_->window_size();
    }

    // Captures before presenting, since the back buffer cannot be read afterwards. Tests that need
    // that gap themselves call the renderer directly.
    Image draw(const RenderFrame& frame, const MeshLibrary& meshes) {
        renderer_->draw(frame, meshes);
        Image image = renderer_->capture();
        renderer_->present();
        EXPECT_EQ(image.width, size_.x);
        EXPECT_EQ(image.height, size_.y);
        return image;
    }

    // Where a world point lands in the window for `camera`.
    glm::ivec2 on_screen(const Camera& camera, glm::vec3 world) const {
        const float aspect = static_cast<float>(size_.x) / static_cast<float>(size_.y);
        const glm::vec4 clip = projection_matrix(camera, aspect) * view_matrix(camera) * glm::vec4(world, 1);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        // Goes from -1..1 to pixels and flips y, which points up in normalised coordinates and
        // down in the picture. In a 480 x 270 window (0, 0.5) lands on pixel (240, 67).
        return {static_cast<int>((ndc.x + 1) / 2 * static_cast<float>(size_.x)),
                static_cast<int>((1 - ndc.y) / 2 * static_cast<float>(size_.y))};
    }

    // A grey ground seen straight from above, north up, with nothing else.
    RenderFrame ground_frame() {
        // The mesh is added once per library. A test that clears meshes_ must reset ground_ too,
        // or the old id is used again.
        if (!ground_.valid()) ground_ = meshes_.add("ground", make_plane(200, 200));
        RenderFrame frame;
        // The up vector is +Z because +Y would be parallel to the view, which leaves the camera's
        // roll undefined.
        frame.camera = Camera::look_at({0, 50, 0}, {0, 0, 0}, {0, 0, 1});
        frame.camera.orthographic = true;
        // The window's height spans 40 m, so 480 x 270 pixels show about 71 m across, 35 to either
        // side of the middle.
        frame.camera.ortho_height = 40;
        frame.fog.enabled = false;
        // Travels toward +X as fast as it falls, so a caster at height 6 throws its shadow 6 m
        // toward +X.
        frame.light.direction = {1, -1, 0};
        frame.items.push_back({.mesh = ground_, .colour = {0.6f, 0.6f, 0.6f, 1}, .casts_shadow = false});
        return frame;
    }

    std::string temp_path(const std::string& name) const {
        const char* tmp = std::getenv("SKYRAMP_TEST_TMP");
        const auto dir = std::filesystem::path(tmp ? tmp : "/tmp") / "render_window_test";
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }

    // Members are built before SetUp runs, so messages from opening the window are caught as well.
    // They are destroyed in reverse, so the renderer goes while the sink is still held.
    std::shared_ptr<CaptureSink> log_ = std::make_shared<CaptureSink>();
    std::shared_ptr<void> attached_ = log::attach(log_);
    std::unique_ptr<SdlGlRenderer> renderer_;
    glm::ivec2 size_{0, 0};
    MeshLibrary meshes_;
    MeshId ground_;
};

TEST(PictureCopy, OnlyAWholeMultipleOfThePictureGoesUnfiltered) {
    // Both axes need the same whole factor. 400 x 300 fits 1200 x 900 three times, while 1200 to
    // 1600 is 1.33. 800 x 300 into 1600 x 900 has whole factors, but 2 and 3 differ. A picture
    // larger than the window or an empty one does not count either.
    const struct {
        glm::ivec2 picture, window;
        bool unfiltered;
    } cases[] = {
        {{1600, 900}, {1600, 900}, true}, {{800, 450}, {1600, 900}, true},
        {{400, 300}, {1200, 900}, true},  {{1200, 675}, {1600, 900}, false},
        {{800, 300}, {1600, 900}, false}, {{3200, 1800}, {1600, 900}, false},
        {{0, 0}, {1600, 900}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gl::copies_unfiltered(c.picture, c.window), c.unfiltered)
            << c.picture.x << "x" << c.picture.y << " into " << c.window.x << "x" << c.window.y;
    }
}

// A picture of one-texel black and white checks, scaled into the window: at a whole multiple every pixel
// is one of the two; at any other scale the filter blends neighbours into greys.
TEST_F(Window, ReducedPictureStaysSharpAtWholeMultiplesAndIsFilteredOtherwise) {
    // Uses the GL context that the fixture's renderer opened; the renderer itself draws nothing in
    // this test.
    gl::PictureCopy copy;
    ASSERT_TRUE(copy.init(gl::Dialect::desktop));
    for (const int percent : {50, 100, 75}) {
        // With 480 x 270 this gives 240 x 135 for 50 % and 360 x 202 for 75 %, the half pixel
        // being cut off.
        const glm::ivec2 picture = size_ * percent / 100;
        std::vector<uint8_t> checks(static_cast<size_t>(picture.x) * picture.y * 4, 255);
        for (int y = 0; y < picture.y; ++y) {
            for (int x = 0; x < picture.x; ++x) {
                // Blackens three bytes and leaves the fourth, so alpha stays at 255.
                if ((x + y) % 2 == 0)
                    std::fill_n(checks.begin() + (static_cast<ptrdiff_t>(y) * picture.x + x) * 4, 3, 0);
            }
        }
        gl::Texture texture;
        texture.create(picture.x, picture.y, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, checks.data());
        // Framebuffer 0 is the window itself, where the copy has to land to be read back.
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        copy.draw(texture, picture, size_);
        std::vector<uint8_t> window(static_cast<size_t>(size_.x) * size_.y * 4);
        // Has to be read before present(), as swapping leaves the back buffer's content undefined.
        gl::ReadBuffer(GL_BACK);
        gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl::ReadPixels(0, 0, size_.x, size_.y, GL_RGBA, GL_UNSIGNED_BYTE, window.data());
        renderer_->present();
        // Counts bytes, not pixels. Alpha is 255 and so is not taken for a grey, and the margins
        // of 8 at either end allow for rounding.
        const auto greys =
            std::count_if(window.begin(), window.end(), [](uint8_t v) { return v > 8 && v < 247; });
        // Asks the rule with the real window size instead of assuming that 50 % is a whole
        // multiple: a window 481 wide would halve to 240, and twice that is not 481. When
        // filtered, more than one byte per pixel on average must be grey.
        if (gl::copies_unfiltered(picture, size_))
            EXPECT_EQ(greys, 0) << percent << " %";
        else
            EXPECT_GT(greys, static_cast<ptrdiff_t>(window.size() / 4)) << percent << " %";
    }
}

// The sample course must come out as a picture: sky above, ground below, many colours in between,
// whether drawn at the window's size or at half of it and scaled up.
TEST_F(Window, SampleCourseIsAPictureAtAnyRenderSize) {
    const SampleScene scene;
    // A render size of 0 means the window's own.
    for (const glm::ivec2 render_size : {glm::ivec2(0), size_ / 2}) {
        RenderFrame frame = scene.frame(0, size_);
        frame.render_size = render_size;
        const Image image = draw(frame, scene.meshes());
        std::set<uint32_t> colours;
        for (size_t i = 0; i < image.rgba.size(); i += 4) {
            // Packs the three channels into one number so the set counts distinct colours; alpha
            // is left out.
            colours.insert(image.rgba[i] | image.rgba[i + 1] << 8 | image.rgba[i + 2] << 16);
        }
        EXPECT_GT(colours.size(), 500u) << "render size " << render_size.x;
        // A third of the width but a tenth of the height. At 480 x 270 the sky sample is x 160 to
        // 320, y 0 to 27, and the ground sample x 0 to 160, y 135 to 162, just below the middle.
        const glm::ivec2 third(size_.x / 3, size_.y / 10);
        const glm::vec3 sky = average(image, {third.x, 0}, {2 * third.x, third.y});
        const glm::vec3 ground = average(image, {0, 5 * third.y}, {third.x, 6 * third.y});
        EXPECT_GT(sky.b, sky.r + 30) << "a blue sky at the top";
        EXPECT_GT(ground.g, ground.b + 30) << "green ground below";
    }
}

TEST_F(Window, ShadowsDarkenTheGroundBeneathAnObject) {
    const MeshId box = meshes_.add("box", make_box({4, 4, 4}));
    RenderFrame frame = ground_frame();
    frame.items.push_back({.mesh = box, .model = glm::translate(glm::mat4(1), {0, 6, 0})});
    // Light travelling along +X and down at 45 degrees throws the box's shadow about 6 m toward +X.
    const glm::ivec2 shadowed = on_screen(frame.camera, {6, 0, 0});
    // Lies on the side the light comes from, where the box throws no shadow, so switching shadows
    // must not change it.
    const glm::ivec2 open = on_screen(frame.camera, {-12, 0, 0});
    for (const bool soft : {false, true}) {
        frame.light.soft_shadows = soft;
        frame.light.shadows = true;
        const Image with = draw(frame, meshes_);
        frame.light.shadows = false;
        const Image without = draw(frame, meshes_);
        // The two pictures differ only in the shadow switch, so a drop of a fifth cannot come from
        // the ground's own shading.
        EXPECT_LT(brightness(pixel(with, shadowed)), brightness(pixel(without, shadowed)) * 0.8)
            << "soft " << soft;
        EXPECT_TRUE(near(pixel(with, open), pixel(without, open))) << "soft " << soft;
    }
}

// Without shadows or highlights the light and the fog come from the vertices. The ground is one quad
// whose corners all lie past the fog's end, so only fog that follows depth over the triangle keeps its near
// part clear; down the middle of the view depth and distance agree, so both ways give the same picture.
TEST_F(Window, GroundFogsWithDistanceWhetherLitPerPixelOrPerVertex) {
    RenderFrame frame = ground_frame();
    // Replaces the whole camera, so the orthographic settings from ground_frame() go with it. This
    // one looks level along +Z from 2 m above the ground.
    frame.camera = Camera::look_at({0, 2, -95}, {0, 2, 0});
    frame.light.direction = {0, -1, 0};  // straight down: no glint toward a camera looking along the ground
    frame.light.shadows = false;
    frame.fog = {.enabled = true, .colour = {0.2f, 0.4f, 0.9f}, .start = 10, .end = 60};
    // Takes metres ahead of the camera. With fog from 10 to 60, 5 lies before it, 35 is halfway,
    // (35 - 10) / 50 = 0.5, and 120 is past its end.
    const auto at = [&](float ahead) { return on_screen(frame.camera, {0, 0, -95 + ahead}); };
    const glm::ivec3 fog_colour(frame.fog.colour * 255.0f);  // the gamma encoding undoes the decoding
    std::vector<Image> pictures;
    for (const bool per_pixel : {true, false}) {
        // Highlights call for light per pixel; without them, and with shadows off, light and fog
        // are worked out per vertex.
        frame.light.highlights = per_pixel;
        frame.fog.enabled = false;
        const Image clear = draw(frame, meshes_);
        frame.fog.enabled = true;
        pictures.push_back(draw(frame, meshes_));
        // This reference points into the vector and is good only until the next push_back, which
        // may move the pictures.
        const Image& fogged = pictures.back();
        EXPECT_TRUE(near(pixel(fogged, at(5)), pixel(clear, at(5)))) << "near, per pixel " << per_pixel;
        EXPECT_GT(brightness(pixel(clear, at(5))), 200) << "lit, per pixel " << per_pixel;
        EXPECT_TRUE(near(pixel(fogged, at(120)), fog_colour, 3)) << "past the end, per pixel " << per_pixel;
        const glm::ivec3 half = pixel(fogged, at(35));
        EXPECT_FALSE(near(half, pixel(clear, at(35)), 20)) << "halfway, per pixel " << per_pixel;
        EXPECT_FALSE(near(half, fog_colour, 20)) << "halfway, per pixel " << per_pixel;
    }
    // Both ways must agree before, inside and past the fog, not just show some fog each.
    for (const float ahead : {5.0f, 20.0f, 35.0f, 50.0f, 120.0f})
        EXPECT_TRUE(near(pixel(pictures[0], at(ahead)), pixel(pictures[1], at(ahead)), 3)) << ahead;
}

// Marks lie on the ground where they say, darken it and leave the rest alone; a blob shadow shows only
// where the light casts no shadow map.
TEST_F(Window, DecalsDarkenTheGroundAndBlobShadowsStandInForTheShadowMap) {
    RenderFrame frame = ground_frame();
    // The ground casts no shadow, so this one picture serves as the reference with shadows on and
    // off.
    const Image bare = draw(frame, meshes_);
    frame.decals.push_back(
        {.centre = {-8, 0, 0}, .along = {0, 0, 6}, .across = {1, 0, 0}, .colour = {0, 0, 0, 0.8f}});
    frame.blob_shadows.push_back({.centre = {8, 0, 0},
                                  .along = {0, 0, 3},
                                  .across = {3, 0, 0},
                                  .colour = {0, 0, 0, 0.8f},
                                  .round = true});
    const glm::ivec2 mark = on_screen(frame.camera, {-8, 0, 0}), blob = on_screen(frame.camera, {8, 0, 0});
    // The first point is 10 m from the mark's centre along its length of 6, and the second lies 8
    // m from both centres.
    const glm::ivec2 beside = on_screen(frame.camera, {-8, 0, 10}), open = on_screen(frame.camera, {0, 0, 0});
    struct Case {
        bool shadows;
        bool blob_shown;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        frame.light.shadows = c.shadows;
        const Image image = draw(frame, meshes_);
        EXPECT_LT(brightness(pixel(image, mark)), brightness(pixel(bare, mark)) / 2)
            << "shadows " << c.shadows;
        EXPECT_TRUE(near(pixel(image, beside), pixel(bare, beside))) << "past the mark's end";
        EXPECT_TRUE(near(pixel(image, open), pixel(bare, open))) << "between the marks";
        // Compares a yes or no with the case, so the same line asks for a dark blob in one and for
        // none in the other.
        EXPECT_EQ(brightness(pixel(image, blob)) < brightness(pixel(bare, blob)) / 2, c.blob_shown)
            << "shadows " << c.shadows;
    }
}

// Still casters' shadows come from a kept map: a caster that moves must leave no shadow behind, whether or
// not it was called still, and the kept map must follow the camera to places it did not cover.
class ShadowCache : public Window, public testing::WithParamInterface<bool> {
protected:
    // Clearly darker than open ground seen in the same picture.
    bool shadowed(const Image& image, const Camera& camera, glm::vec3 at, glm::vec3 open) const {
        // Compares within one picture, so the answer does not depend on how bright another picture
        // came out. Pass an open point that no shadow reaches.
        return brightness(pixel(image, on_screen(camera, at))) <
               brightness(pixel(image, on_screen(camera, open))) * 0.8;
    }
};

TEST_P(ShadowCache, ShadowsFollowWhatMovesAndStayWithWhatStandsStill) {
    const auto at = [](glm::vec3 p) { return glm::translate(glm::mat4(1), p); };
    const MeshId box = meshes_.add("box", make_box({4, 4, 4}));
    RenderFrame frame = ground_frame();
    frame.light.soft_shadows = false;
    // Each box's shadow falls 6 m toward +X of it.
    frame.items.push_back({.mesh = box, .model = at({-12, 6, 0}), .is_static = true});
    frame.items.push_back({.mesh = box, .model = at({70, 6, 0}), .is_static = true});
    // Has to stay the last item, because the loop below moves items.back(). The parameter decides
    // whether this moving box claims to be still.
    frame.items.push_back({.mesh = box, .model = at({0, 6, 10}), .is_static = GetParam()});
    // Three of these are a box's x plus 6: -12 + 6 for the still one, 0 + 6 for the moving one at
    // z = 10 and, after its move, at z = -10. The fourth is open ground for comparison.
    const glm::vec3 open(-25, 0, -15), still(-6, 0, 0), north(6, 0, 10), south(6, 0, -10);

    Image image = draw(frame, meshes_);
    EXPECT_TRUE(shadowed(image, frame.camera, still, open));
    EXPECT_TRUE(shadowed(image, frame.camera, north, open));
    EXPECT_FALSE(shadowed(image, frame.camera, south, open));

    // The second pass draws the same scene once more, so the shadows must be right both in the
    // frame of the move and in the next, when nothing has changed.
    for (int step = 0; step < 2; ++step) {
        frame.items.back().model = at({0, 6, -10});
        image = draw(frame, meshes_);
        EXPECT_TRUE(shadowed(image, frame.camera, still, open)) << "step " << step;
        EXPECT_FALSE(shadowed(image, frame.camera, north, open)) << "nothing left behind, step " << step;
        EXPECT_TRUE(shadowed(image, frame.camera, south, open)) << "step " << step;
    }

    // The far box's shadow falls at 70 + 6 = 76, well outside the 35 m or so that the first view
    // showed to either side.
    frame.camera.position.x = 80;
    image = draw(frame, meshes_);
    EXPECT_TRUE(shadowed(image, frame.camera, {76, 0, 0}, {60, 0, -15}))
        << "the far box, out of the first map";
}

INSTANTIATE_TEST_SUITE_P(CalledStill, ShadowCache, testing::Bool());

// Adding a rectangle that overlaps others must leave one that covers them all, even where that
// takes in texels nobody added. A rectangle's hi is outside it, so two that meet at x = 4 share no
// texel.
TEST(ShadowCopies, OverlappingRectanglesMergeAndOthersStayApart) {
    using gl::TexelRect;
    struct Case {
        const char* name;
        std::vector<TexelRect> added;
        std::vector<TexelRect> expected;
    };
    // In the last case the third rectangle joins the second to make (4,0)-(7,7). The fourth,
    // (1,1)-(5,2), then overlaps both that and the first, and everything ends up as (0,0)-(7,7).
    const Case cases[] = {
        {"apart", {{{0, 0}, {4, 4}}, {{10, 0}, {14, 4}}}, {{{0, 0}, {4, 4}}, {{10, 0}, {14, 4}}}},
        {"edges touching are apart",
         {{{0, 0}, {4, 4}}, {{4, 0}, {8, 4}}},
         {{{0, 0}, {4, 4}}, {{4, 0}, {8, 4}}}},
        {"overlapping", {{{0, 0}, {4, 4}}, {{2, 2}, {6, 6}}}, {{{0, 0}, {6, 6}}}},
        {"one bridging two", {{{0, 0}, {4, 4}}, {{10, 0}, {14, 4}}, {{3, 1}, {11, 2}}}, {{{0, 0}, {14, 4}}}},
        {"grown into one passed before",
         {{{0, 0}, {2, 2}}, {{5, 5}, {7, 7}}, {{4, 0}, {6, 6}}, {{1, 1}, {5, 2}}},
         {{{0, 0}, {7, 7}}}},
    };
    for (const Case& c : cases) {
        std::vector<TexelRect> rects;
        for (const TexelRect& r : c.added) gl::add_covering(rects, r);
        ASSERT_EQ(rects.size(), c.expected.size()) << c.name;
        // Compared by index, so rectangles that stay apart must also keep the order they were
        // added in.
        for (size_t i = 0; i < rects.size(); ++i) {
            EXPECT_EQ(rects[i].lo, c.expected[i].lo) << c.name;
            EXPECT_EQ(rects[i].hi, c.expected[i].hi) << c.name;
        }
    }
}

// The disc is worked out only near where the sun is on screen, so it must land there wherever it is in view.
TEST_F(Window, SunDiscShowsWhereTheLightComesFrom) {
    RenderFrame frame;
    frame.fog.enabled = false;
    const glm::vec3 to_sun = glm::normalize(-frame.light.direction);
    // Points sideways from the sun. It needs a light that is not vertical, as the cross product
    // would be zero otherwise.
    const glm::vec3 side = glm::normalize(glm::cross(to_sun, glm::vec3(0, 1, 0)));
    for (const float degrees : {0.0f, 20.0f, 35.0f}) {
        // The axis is at right angles to both side and to_sun, so the view swings sideways and the
        // sun moves from the middle of the picture toward its edge.
        const glm::vec3 view = glm::angleAxis(glm::radians(degrees), glm::cross(side, to_sun)) * to_sun;
        frame.camera = Camera::look_at({0, 2, 0}, glm::vec3(0, 2, 0) + view);
        // Any distance along this line gives the same pixel, since it starts at the camera.
        const glm::ivec2 sun = on_screen(frame.camera, frame.camera.position + to_sun * 100.0f);
        // Also keeps pixel() below from reading outside the picture.
        ASSERT_TRUE(sun.x >= 0 && sun.x < size_.x && sun.y >= 0 && sun.y < size_.y) << degrees;
        const Image image = draw(frame, meshes_);
        // Steps 40 pixels toward the middle row, so the point stays inside the picture.
        const glm::ivec2 away = sun + glm::ivec2(0, sun.y > size_.y / 2 ? -40 : 40);
        EXPECT_TRUE(near(pixel(image, sun), {255, 255, 255})) << "the disc is white, " << degrees;
        EXPECT_LT(brightness(pixel(image, away)), 3 * 255 - 60) << "the glow around it is not, " << degrees;
    }
}

TEST_F(Window, MinimapDrawsItsOwnCameraIntoItsRectangle) {
    const MeshId box = meshes_.add("box", make_box({6, 1, 6}));
    RenderFrame frame = ground_frame();
    // Masks and layers are bit sets: the box's layer 2 meets the map's mask of 2 but not this
    // camera's 1.
    frame.camera.culling_mask = 1;
    // Only the map sees the box, north of its centre.
    frame.items.push_back({.mesh = box,
                           .model = glm::translate(glm::mat4(1), {0, 1, 10}),
                           .colour = {1, 0, 0, 1},
                           .layers = 2});
    SecondView& map = frame.minimap;
    map.enabled = true;
    map.camera = Camera::look_at({0, 30, 0}, {0, 0, 0}, {0, 0, 1});
    map.camera.orthographic = true;
    map.camera.ortho_height = 40;
    map.camera.culling_mask = 2;
    map.screen_position = {40, 30};
    map.screen_size = {120, 120};
    // Drawn at 96 x 96 and stretched to 120 x 120, so the map's own pixels do not line up with the
    // window's.
    map.resolution = {96, 96};
    map.background = {1, 0, 1, 1};
    const Image image = draw(frame, meshes_);

    // The map's centre is (40 + 60, 30 + 60), and at 3 pixels per metre 10 m north is 30 pixels
    // up.
    const glm::ivec2 north_of_centre(100, 30 + 60 - 30);  // 10 m north in a 40 m map of 120 pixels
    const glm::ivec3 box_colour = pixel(image, north_of_centre);
    // Compares red with green instead of a fixed value, because lighting changes how bright the
    // box is.
    EXPECT_GT(box_colour.r, 3 * box_colour.g) << "the red box, at the top half of the map";
    EXPECT_TRUE(near(pixel(image, {45, 145}), {255, 0, 255})) << "the map's background at its corner";
    EXPECT_FALSE(near(pixel(image, {30, 100}), {255, 0, 255})) << "nothing of the map left of it";
    const glm::ivec3 main_view = pixel(image, on_screen(frame.camera, {0, 1, 10}));
    // Grey has three equal channels, so the pixel is compared with its own red; the red box would
    // fail this.
    EXPECT_TRUE(near(main_view, glm::ivec3(main_view.x), 3))
        << "the main camera neither draws nor shadows the map's layer";
}

TEST_F(Window, UiCommandsLandWhereTheySay) {
    RenderFrame frame;
    // Commands are drawn in order, so the black rectangle comes first to give the checks a known
    // background. The images and the text follow the surplus pop and would suffer if it upset the
    // clipping.
    frame.ui = {
        UiFilledRect{.rect = {{0, 0}, glm::vec2(size_)}, .colour = {0, 0, 0, 1}},
        UiFilledRect{.rect = {{10, 10}, {40, 30}}, .colour = {0, 1, 0, 1}},
        UiPushClip{.rect = {{200, 10}, {20, 20}}},
        UiFilledRect{.rect = {{190, 0}, {60, 60}}, .colour = {0, 0, 1, 1}},
        UiPopClip{},
        UiPopClip{},  // one too many: ignored
        UiImage{.rect = {{300, 100}, {60, 60}}, .sprite = "circle"},
        UiImage{.rect = {{100, 100}, {60, 60}},
                .sprite = "",
                .tint = {1, 1, 0, 1},
                .fill = UiFill::radial,
                .fill_amount = 0.25f},
        UiText{.rect = {{10, 180}, {200, 40}}, .text = "HELLO", .font_size = 32, .colour = {1, 1, 1, 1}},
    };
    const Image image = draw(frame, meshes_);
    EXPECT_TRUE(near(pixel(image, {30, 25}), {0, 255, 0}));
    EXPECT_TRUE(near(pixel(image, {210, 20}), {0, 0, 255}));
    // Inside the blue rectangle, which starts at (190, 0), but left of and above the clip, which
    // starts at (200, 10).
    EXPECT_TRUE(near(pixel(image, {195, 5}), {0, 0, 0})) << "cut off by the clip rectangle";
    EXPECT_TRUE(near(pixel(image, {330, 130}), {255, 255, 255}, 4)) << "the circle's middle";
    // 28 pixels from the middle on each axis is about 40 away, past the radius of 30.
    EXPECT_TRUE(near(pixel(image, {302, 102}), {0, 0, 0}, 4)) << "outside the circle, inside its square";
    EXPECT_TRUE(near(pixel(image, {145, 115}), {255, 255, 0})) << "a quarter turn fills the top right";
    EXPECT_TRUE(near(pixel(image, {115, 115}), {0, 0, 0}));
    EXPECT_TRUE(near(pixel(image, {145, 145}), {0, 0, 0}));
    int lit = 0;
    // Counts near-white pixels in the text's rectangle, so neither font nor exact placing matters,
    // only that a fair number are lit.
    for (int y = 180; y < 220; ++y) {
        for (int x = 10; x < 210; ++x) lit += brightness(pixel(image, {x, y})) > 600;
    }
    EXPECT_GT(lit, 100) << "the text's glyphs";
}

// Each built-in shape is kept at several sizes in the font atlas; whichever one a size picks must be
// the shape, whole, and not a neighbouring glyph.
TEST_F(Window, ShapesOfEverySizeComeOutWhole) {
    RenderFrame frame;
    frame.ui = {UiFilledRect{.rect = {{0, 0}, glm::vec2(size_)}, .colour = {0, 0, 0, 1}}};
    // Sizes drawn from the masks of 16 to 256 pixels; none overlap in the 480 x 270 window.
    const std::vector<std::pair<glm::vec2, float>> circles{
        {{20, 20}, 12}, {{40, 20}, 30}, {{80, 20}, 60}, {{0, 160}, 100}, {{100, 100}, 130}, {{235, 25}, 240}};
    // Sides 12, 30, 60 and 100 pick the masks of 16, 32, 64 and 128 pixels. 130 and 240 both pick
    // 256, one near each end of its range.
    for (const auto& [at, side] : circles)
        frame.ui.push_back(UiImage{.rect = {at, {side, side}}, .sprite = "circle"});
    const Image image = draw(frame, meshes_);
    for (const auto& [at, side] : circles) {
        SCOPED_TRACE(side);
        // Takes shares of the side, so the same points serve all sizes: 0.2 across the 12-pixel
        // circle at 20 is 22.4, pixel 22.
        const auto point = [&](float x, float y) { return glm::ivec2(at + glm::vec2(x, y) * side); };
        // These lie at most 0.3 from the middle, within the radius of 0.5. The corner points below
        // are about 0.64 away, so they must stay black.
        for (const glm::vec2 inside :
             {glm::vec2(0.5f), {0.2f, 0.5f}, {0.8f, 0.5f}, {0.5f, 0.2f}, {0.5f, 0.8f}})
            EXPECT_TRUE(near(pixel(image, point(inside.x, inside.y)), {255, 255, 255}, 8));
        for (const glm::vec2 outside : {glm::vec2(0.05f), {0.95f, 0.05f}, {0.05f, 0.95f}, {0.95f, 0.95f}})
            EXPECT_TRUE(near(pixel(image, point(outside.x, outside.y)), {0, 0, 0}, 8));
    }
}

TEST_F(Window, SpritesComeFromPngFilesAndMissingOnesAreLogged) {
    const std::string png = temp_path("orange.png");
    Image orange{.width = 4, .height = 4, .rgba = {}};
    for (int i = 0; i < 16; ++i) orange.rgba.insert(orange.rgba.end(), {255, 128, 0, 255});
    ASSERT_TRUE(write_png(orange, png));
    EXPECT_TRUE(renderer_->load_image("badge", png));
    EXPECT_FALSE(renderer_->load_image("broken", temp_path("missing.png")));
    // Only the start of the line is compared, which leaves the rest of the message free.
    const std::string refused = "cannot read image " + temp_path("missing.png");
    EXPECT_TRUE(std::any_of(log_->lines.begin(), log_->lines.end(), [&](const LogLine& l) {
        return l.level == LogLevel::error && l.text.starts_with(refused);
    }));

    RenderFrame frame;
    frame.ui = {UiFilledRect{.rect = {{0, 0}, glm::vec2(size_)}, .colour = {0, 0, 0, 1}},
                UiImage{.rect = {{20, 20}, {40, 40}}, .sprite = "badge"},
                UiImage{.rect = {{100, 20}, {40, 40}}, .sprite = "nope", .tint = {0, 0, 1, 1}}};
    // Drawn twice so that the count of 1 at the end shows the missing image is reported once and
    // not per frame.
    draw(frame, meshes_);
    const Image image = draw(frame, meshes_);
    EXPECT_TRUE(near(pixel(image, {40, 40}), {255, 128, 0}));
    EXPECT_TRUE(near(pixel(image, {120, 40}), {0, 0, 255})) << "an unknown image is a plain rectangle";
    EXPECT_EQ(log_->count("image 'nope' is not loaded; drawn as a plain rectangle"), 1u);
}

// The GPU copies must follow the library: after a clear, the same id means a new mesh.
TEST_F(Window, ClearedMeshLibraryIsUploadedAgain) {
    RenderFrame frame = ground_frame();
    frame.light.shadows = false;
    const MeshId big = meshes_.add("marker", make_box({20, 1, 20}));
    frame.items.push_back(
        {.mesh = big, .model = glm::translate(glm::mat4(1), {0, 2, 0}), .colour = {1, 0, 0, 1}});
    // Seen from straight above, height does not shift anything, so this pixel shows the top of the
    // big box, while the small one does not reach it.
    const glm::ivec2 off_centre = on_screen(frame.camera, {6, 0, 0});
    EXPECT_GT(pixel(draw(frame, meshes_), off_centre).r, 150);

    meshes_.clear();
    // The id still looks valid after the clear, and ground_frame() would go on using it instead of
    // adding the mesh again.
    ground_ = {};
    RenderFrame next = ground_frame();
    // Added after the ground, as the big box was, so it can come by the same id.
    const MeshId small = meshes_.add("marker", make_box({2, 1, 2}));
    next.items.push_back(
        {.mesh = small, .model = glm::translate(glm::mat4(1), {0, 2, 0}), .colour = {1, 0, 0, 1}});
    const Image image = draw(next, meshes_);
    const glm::ivec3 c = pixel(image, off_centre);
    EXPECT_TRUE(near(c, glm::ivec3(c.x), 3)) << "grey ground where the big box was";
    EXPECT_GT(pixel(image, on_screen(next.camera, {0, 0, 0})).r, 150);
}

TEST_F(Window, ScreenshotIsTakenBeforePresent) {
    const std::string path = temp_path("shot.png");
    // A file left by an earlier run would otherwise pass for this one.
    std::filesystem::remove(path);
    // Does not go through the fixture's draw(), which presents at once and would leave nothing to
    // save.
    renderer_->draw(ground_frame(), meshes_);
    ASSERT_TRUE(renderer_->save_screenshot(path));
    renderer_->present();
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(glm::ivec2(w, h), size_);
    stbi_image_free(pixels);

    EXPECT_TRUE(renderer_->capture().empty()) << "the back buffer is gone after present";
    EXPECT_FALSE(renderer_->save_screenshot(path));
    EXPECT_TRUE(log_->contains("screenshot " + path + ": no picture has been drawn"));
}

TEST_F(Window, InspectorDrawsOnlyWhileShown) {
    int drawn = 0;
    // The callback refers to the local count, so nothing may draw with it once this test's body
    // has ended.
    renderer_->set_inspector([&] { ++drawn; });
    renderer_->draw(ground_frame(), meshes_);
    EXPECT_EQ(drawn, 0);
    renderer_->show_inspector(true);
    renderer_->draw(ground_frame(), meshes_);
    EXPECT_EQ(drawn, 1);
    renderer_->present();
}

SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// SDL gives finger positions as shares of the window, 0 to 1, not in pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The members of SDL_Event share the same memory, so only the one that belongs to the type may be
// filled in.
SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

TEST_F(Window, EventsArriveAsEngineInput) {
    SDL_PumpEvents();
    // Opening the window queues events of its own. They are pumped in and thrown away first, so
    // what is polled later comes from the list below.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const SDL_Event pushed[] = {
        key(SDL_KEYDOWN, SDLK_RETURN),
        key(SDL_KEYDOWN, SDLK_RETURN, true),  // auto-repeat: dropped
        key(SDL_KEYUP, SDLK_RETURN),
        mouse(SDL_MOUSEMOTION, 5, 5),  // hovering: dropped
        mouse(SDL_MOUSEBUTTONDOWN, 10, 20),
        mouse(SDL_MOUSEMOTION, 12, 24),
        mouse(SDL_MOUSEBUTTONUP, 12, 24),
        finger(SDL_FINGERDOWN, 700, 0.5f, 0.5f),
        finger(SDL_FINGERDOWN, 900, 0.25f, 0.5f),
        finger(SDL_FINGERUP, 700, 0.5f, 0.5f),
        finger(SDL_FINGERDOWN, 800, 1.0f, 1.0f),  // takes the free id 1 again
        key(SDL_KEYDOWN, SDLK_F1),
        SDL_Event{.type = SDL_QUIT},
    };
    // SDL copies the event into its queue, so a loop copy will do. 1 means it was queued, 0 that a
    // filter dropped it.
    for (SDL_Event e : pushed) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    const std::vector<InputEvent> events = renderer_->poll_events();

    using T = InputEvent::Type;
    std::vector<std::string> seen;
    for (const InputEvent& e : events) {
        if (e.type == T::window_resized) continue;  // the window manager may report the first size
        // A type not named here gives an empty line, which matches nothing in the expected list
        // and so fails the test.
        std::string line = e.type == T::key_down ? "down " + e.name
                           : e.type == T::key_up ? "up " + e.name
                           : e.type == T::quit   ? "quit"
                                                 : "";
        if (e.type == T::pointer) {
            // Indexed by the phase's number, so the words must stay in the order of the enum.
            const char* phases[] = {"press", "drag", "release"};
            line = "pointer " + std::to_string(e.pointer.id) + " " +
                   phases[static_cast<int>(e.pointer.phase)] + " " +
                   std::to_string(static_cast<int>(e.pointer.position.x)) + "," +
                   std::to_string(static_cast<int>(e.pointer.position.y));
        }
        seen.push_back(line);
    }
    const std::string mid = std::to_string(size_.x / 2) + "," + std::to_string(size_.y / 2);
    // The mouse is pointer 0 and fingers take the lowest free id from 1 up: 700 gets 1 and 900
    // gets 2, then lifting 700 frees 1 for 800. Shares become pixels, so 0.25 of a width of 480 is
    // 120.
    const std::vector<std::string> expected = {
        "down Return",
        "up Return",
        "pointer 0 press 10,20",
        "pointer 0 drag 12,24",
        "pointer 0 release 12,24",
        "pointer 1 press " + mid,
        "pointer 2 press " + std::to_string(size_.x / 4) + "," + std::to_string(size_.y / 2),
        "pointer 1 release " + mid,
        "pointer 1 press " + std::to_string(size_.x) + "," + std::to_string(size_.y),
        "down F1",
        "quit",
    };
    EXPECT_EQ(seen, expected);
    // F1 does both: it arrives as input, as the list shows, and switches the inspector on.
    EXPECT_TRUE(renderer_->inspector_shown()) << "F1 shows the inspector";
}

}  // namespace
}  // namespace skyramp
