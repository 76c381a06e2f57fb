/*
 * Checks where world points land on screen, which spheres culling keeps, and whether images reach
 * the disk. The camera tests send points through project(), which applies view, then projection,
 * then the divide by w. The frustum is built from the product of the same two matrices, so both
 * groups rest on one convention: an unrotated camera looks along +Z. The screenshot tests share a
 * fixture that supplies a folder and captures log lines.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <stb/stb_image.h>

#include "platform/store/log.h"
#include "platform/render/culling.h"
#include "platform/render/render_frame.h"
#include "platform/render/renderer.h"

namespace skyramp::render {
namespace {

// Normalised device coordinates of a world point, as the GPU would place it.
glm::vec3 project(const Camera& camera, glm::vec3 world, float aspect = 16.0f / 9.0f) {
    const glm::vec4 clip = projection_matrix(camera, aspect) * view_matrix(camera) * glm::vec4(world, 1);
    EXPECT_GT(clip.w, 0) << "point behind the camera";
    return glm::vec3(clip) / clip.w;
}

// The scene's axes (+X right, +Z ahead) must come out unmirrored: a wrong sign here flips every level.
TEST(Camera, KeepsTheScenesRightOnTheRightOfTheScreen) {
    const Camera camera = Camera::look_at({0, 2, -10}, {0, 2, 0});
    EXPECT_NEAR(glm::length(camera.rotation * glm::vec3(0, 0, 1) - glm::vec3(0, 0, 1)), 0, 1e-5f);
    const glm::vec3 ahead = project(camera, {0, 2, 0});
    EXPECT_NEAR(ahead.x, 0, 1e-5f);
    EXPECT_NEAR(ahead.y, 0, 1e-5f);
    // Strictly between -1 and 1 means the point is inside the near and far planes, not clamped to
    // one.
    EXPECT_GT(ahead.z, -1);
    EXPECT_LT(ahead.z, 1);
    EXPECT_GT(project(camera, {3, 2, 0}).x, 0.1f) << "+X is right";
    EXPECT_GT(project(camera, {0, 5, 0}).y, 0.1f) << "+Y is up";
}

TEST(Camera, LooksAlongAnyDirectionIncludingStraightDown) {
    // The vertical targets are parallel to +Y, where a cross product with +Y vanishes and gives no
    // sideways axis. The 0.001 target is the nearly parallel case, where that product is tiny but
    // not zero.
    const glm::vec3 targets[] = {{5, 0, 0}, {-5, 1, 3}, {0, -10, 0}, {0, 10, 0}, {0.001f, -10, 0}};
    for (const glm::vec3& t : targets) {
        const Camera c = Camera::look_at({0, 0, 0}, t);
        const glm::vec3 forward = c.rotation * glm::vec3(0, 0, 1);
        EXPECT_NEAR(glm::length(forward - glm::normalize(t)), 0, 1e-4f) << t.x << "," << t.y << "," << t.z;
        // A rotation that is not of unit length would scale the vectors it turns.
        EXPECT_NEAR(glm::length(c.rotation), 1, 1e-5f);
    }
    // A map camera straight above with north (+Z) at the top of the screen.
    const Camera map = Camera::look_at({0, 50, 0}, {0, 0, 0}, {0, 0, 1});
    EXPECT_GT(project(map, {0, 0, 10}).y, 0.1f);
    EXPECT_GT(project(map, {10, 0, 0}).x, 0.1f);
}

TEST(Camera, OrthographicShowsItsHeightAcrossTheScreen) {
    Camera map = Camera::look_at({0, 50, 0}, {0, 0, 0}, {0, 0, 1});
    map.orthographic = true;
    map.ortho_height = 40;
    // ortho_height is the full height of the view: 20 of 40 units north of the centre is half of
    // it, which is the top edge, y = 1.
    EXPECT_NEAR(project(map, {0, 0, 20}, 1).y, 1, 1e-5f);
    EXPECT_NEAR(project(map, {0, 10, -20}, 1).y, -1, 1e-5f) << "height above ground does not matter";
}

TEST(Frustum, KeepsWhatTheCameraCanSee) {
    Camera camera = Camera::look_at({0, 0, 0}, {0, 0, 1});
    camera.fov = 60;
    camera.near_plane = 0.5f;
    camera.far_plane = 100;
    const Frustum frustum(projection_matrix(camera, 1) * view_matrix(camera));
    struct Case {
        const char* name;
        Sphere sphere;
        bool seen;
    };
    // At depth 10 a 60 degree view reaches 10 * tan(30) = 5.77 to each side. The sphere at -6.5 is
    // 0.73 beyond that, about 0.63 measured square to the slanted plane, so its radius of 1 still
    // touches. At the far plane, 103 - 5 = 98 reaches inside 100 while 110 - 5 = 105 does not.
    const Case cases[] = {
        {"ahead", {{0, 0, 10}, 1}, true},
        {"behind", {{0, 0, -10}, 1}, false},
        {"past the far plane", {{0, 0, 110}, 5}, false},
        {"reaching over the far plane", {{0, 0, 103}, 5}, true},
        {"around the camera", {{0, 0, 0}, 2}, true},
        {"off to the left", {{-20, 0, 10}, 1}, false},
        {"touching the left edge", {{-6.5f, 0, 10}, 1}, true},
        {"high above", {{0, 30, 10}, 2}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(frustum.intersects(c.sphere), c.seen) << c.name;
}

TEST(BoundingSphere, GrowsWithTheModelsLargestScale) {
    const Mesh box = make_box({2, 2, 2});
    const Sphere local = bounding_sphere(box);
    EXPECT_NEAR(local.radius, std::sqrt(3.0f), 1e-5f);
    const glm::mat4 model = glm::scale(glm::translate(glm::mat4(1), {5, 0, 0}), {1, 4, 1});
    const Sphere world = transformed(local, model);
    EXPECT_NEAR(world.centre.x, 5, 1e-5f);
    // Uneven scaling turns a sphere into an ellipsoid, so the radius takes the largest factor, 4,
    // to enclose it. The corner (1, 1, 1) ends sqrt(18) = 4.24 from the centre, well within 6.93.
    EXPECT_NEAR(world.radius, 4 * std::sqrt(3.0f), 1e-4f);
    for (const glm::vec3& p : box.positions) {
        EXPECT_LE(glm::length(glm::vec3(model * glm::vec4(p, 1)) - world.centre), world.radius + 1e-4f);
    }
}

// Each test gets a fresh fixture, so log_ starts with no lines from another test. attached_ is
// declared after log_ and is therefore released before it.
class Screenshots : public testing::Test {
protected:
    std::filesystem::path dir() const {
        const char* tmp = std::getenv("SKYRAMP_TEST_TMP");
        std::filesystem::path d = std::filesystem::path(tmp ? tmp : "/tmp") / "render_frame_test";
        std::filesystem::create_directories(d);
        return d;
    }
    std::shared_ptr<CaptureSink> log_ = std::make_shared<CaptureSink>();
    std::shared_ptr<void> attached_ = log::attach(log_);
};

TEST_F(Screenshots, PngHoldsThePixelsRowsFromTheTop) {
    Image image{.width = 3, .height = 2, .rgba = std::vector<uint8_t>(3 * 2 * 4, 255)};
    image.rgba[0] = 10;                    // red of the top-left pixel
    // Row 1, column 2 of a 3 wide image is pixel 5, so its green byte is 5 * 4 + 1 = 21. Marking
    // two opposite corners in different channels exposes flipped rows and swapped channels.
    image.rgba[(1 * 3 + 2) * 4 + 1] = 20;  // green of the bottom-right pixel
    const std::string path = (dir() / "small.png").string();
    ASSERT_TRUE(write_png(image, path));
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes the result 3 * 2 * 4 = 24 bytes whatever the file stores; n
    // receives the file's own count.
    stbi_uc* back = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 24), image.rgba);
    stbi_image_free(back);
}

TEST_F(Screenshots, FailuresAreLoggedNotFatal) {
    Image image{.width = 1, .height = 1, .rgba = {1, 2, 3, 255}};
    // dir() creates only its own folder, so this parent does not exist and opening the file must
    // fail.
    const std::string unwritable = (dir() / "no such folder" / "x.png").string();
    EXPECT_FALSE(write_png(image, unwritable));
    EXPECT_TRUE(log_->contains("cannot write image " + unwritable));

    NullRenderer headless({800, 600});
    EXPECT_FALSE(headless.save_screenshot((dir() / "headless.png").string()));
    EXPECT_FALSE(std::filesystem::exists(dir() / "headless.png"));
    // Must be fatal: back() on an empty list is undefined.
    ASSERT_FALSE(log_->lines.empty());
    EXPECT_EQ(log_->lines.back().level, LogLevel::error);
}

}  // namespace
}  // namespace skyramp::render
