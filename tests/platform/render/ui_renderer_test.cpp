// The 2D layer's draw lists, built with a real GL context, so they need a display (window_display.h).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include <imgui.h>

#include "platform/backends/sdl_gl/sdl_gl_renderer.h"
#include "platform/backends/sdl_gl/ui_renderer.h"
#include "tests/platform/render/window_display.h"

namespace skyramp {
namespace {

using namespace render;

// A window for its GL context, and an ImGui context of the test's own beside the renderer's.
class UiBatching : public testing::Test {
protected:
    void SetUp() override {
        require_display();
        if (IsSkipped() || HasFatalFailure()) return;
        window_ = SdlGlRenderer::create({.title = "ui test", .size = {480, 270}, .vsync = false});
        ASSERT_NE(window_, nullptr);
        previous_ = ImGui::GetCurrentContext();
        context_ = ImGui::CreateContext();
        ImGui::SetCurrentContext(context_);
        ImGui::GetIO().DisplaySize = ImVec2(480, 270);
        ImGui::GetIO().IniFilename = nullptr;  // no layout file left in the working folder
    }
    void TearDown() override {
        if (!context_) return;
        ImGui::DestroyContext(context_);
        ImGui::SetCurrentContext(previous_);
    }

    std::unique_ptr<SdlGlRenderer> window_;
    ImGuiContext* previous_ = nullptr;
    ImGuiContext* context_ = nullptr;
};

// The draw calls of a list, in order: P for a plain fill (no texture), A for the font atlas, O for a
// picture of its own.
std::string draw_calls(const ImDrawList& list) {
    const ImTextureID atlas = ImGui::GetIO().Fonts->TexID;
    std::string calls;
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.ElemCount == 0) continue;
        calls += cmd.GetTexID() == ImTextureID{} ? 'P' : cmd.GetTexID() == atlas ? 'A' : 'O';
    }
    return calls;
}

// Panels and fills are drawn without a texture, text and shapes from the font atlas; each run of either
// is one draw call, and only a clip or a picture of its own starts another within a run.
TEST_F(UiBatching, OneDrawCallPerRunOfPlainFillsOrAtlasUntilClipOrOwnPicture) {
    {
        gl::UiRenderer ui;
        ASSERT_TRUE(ui.init(gl::Dialect::desktop));
        const std::string png = (std::filesystem::temp_directory_path() / "skyramp_ui_white.png").string();
        ASSERT_TRUE(write_png(Image{.width = 1, .height = 1, .rgba = {255, 255, 255, 255}}, png));
        ASSERT_TRUE(ui.load_image("badge", png));
        const std::vector<UiCommand> panels{
            UiRoundedRect{.rect = {{10, 10}, {200, 60}}, .colour = {0.2f, 0.2f, 0.3f, 0.8f}, .radius = 16},
            UiRoundedRect{.rect = {{10, 80}, {100, 40}}, .radius = 8, .outline_width = 3},
            UiFilledRect{.rect = {{10, 130}, {50, 50}}, .rotation = 30},
            UiImage{.rect = {{70, 130}, {40, 40}}, .sprite = ""},
        };
        const std::vector<UiCommand> marks{
            UiText{
                .rect = {{10, 10}, {200, 60}}, .text = "01:56", .font_size = 40, .shadow = {0, 0, 0, 0.5f}},
            UiImage{.rect = {{220, 10}, {20, 20}}, .sprite = "star"},
            UiImage{.rect = {{250, 10}, {90, 90}}, .sprite = "ring", .tint = {0, 1, 1, 1}},
            UiImage{.rect = {{350, 10}, {300, 300}},
                    .sprite = "circle",
                    .fill = UiFill::radial,
                    .fill_amount = 0.6f},
            UiText{.rect = {{10, 200}, {300, 30}}, .text = "RESPAWN\nGAS", .font_size = 17, .bold = true},
        };
        std::vector<UiCommand> runs = panels;
        runs.insert(runs.end(), marks.begin(), marks.end());
        // A panel under each mark, as a HUD has them.
        std::vector<UiCommand> hud;
        for (size_t i = 0; i < marks.size(); ++i) {
            hud.push_back(panels[i % panels.size()]);
            hud.push_back(marks[i]);
        }
        std::vector<UiCommand> clipped = marks, pictured = marks;
        clipped.insert(clipped.begin() + 2,
                       {UiPushClip{.rect = {{0, 0}, {100, 100}}}, marks[0], UiPopClip{}});
        pictured.insert(pictured.begin() + 2, UiImage{.rect = {{0, 0}, {10, 10}}, .sprite = "badge"});
        const struct {
            const char* name;
            const std::vector<UiCommand>& commands;
            const char* draws;
        } cases[] = {{"panels, then texts and shapes", runs, "PA"},
                     {"a panel under each mark", hud, "PAPAPAPAPA"},
                     {"a clip between marks", clipped, "AAA"},
                     {"a picture of its own between marks", pictured, "AOA"}};
        for (const auto& c : cases) {
            ImGui::NewFrame();
            ImDrawList& list = *ImGui::GetBackgroundDrawList();
            ui.build(c.commands, list);
            ImGui::Render();
            EXPECT_EQ(draw_calls(list), c.draws) << c.name;
        }
    }
}

// The triangles of a list whose corners are all opaque: a fill without its fading fringe.
std::vector<std::array<ImVec2, 3>> fill_triangles(const ImDrawList& list) {
    std::vector<std::array<ImVec2, 3>> triangles;
    for (int i = 0; i + 2 < list.IdxBuffer.Size; i += 3) {
        std::array<ImVec2, 3> t;
        bool opaque = true;
        for (int k = 0; k < 3; ++k) {
            const ImDrawVert& v = list.VtxBuffer[list.IdxBuffer[i + k]];
            t[static_cast<size_t>(k)] = v.pos;
            opaque = opaque && (v.col >> IM_COL32_A_SHIFT) == 0xff;
        }
        if (opaque) triangles.push_back(t);
    }
    return triangles;
}

float twice_signed_area(ImVec2 a, ImVec2 b, ImVec2 c) {
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

float distance(ImVec2 a, ImVec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// A fill is cut with short inner edges, not ImGui's fan from one corner, whose slivers a software
// rasteriser pays for many times over; its triangles still cover the outline exactly once.
TEST_F(UiBatching, FillsAreCutIntoShortEdgedTrianglesThatCoverTheirOutlineOnce) {
    gl::UiRenderer ui;
    ASSERT_TRUE(ui.init(gl::Dialect::desktop));
    const glm::vec4 opaque{0.2f, 0.6f, 0.3f, 1};
    const struct {
        const char* name;
        UiCommand command;
        float outline_area, perimeter;  // of the shape, give or take its edge
        float most_inner;               // inner edges, in perimeters
    } cases[] = {
        {"a panel", UiRoundedRect{.rect = {{10, 10}, {300, 100}}, .colour = opaque, .radius = 20},
         300 * 100 - (4 - std::numbers::pi_v<float>)*20 * 20,
         2 * (260 + 60) + 2 * std::numbers::pi_v<float> * 20, 1.5f},
        {"a round button", UiRoundedRect{.rect = {{10, 10}, {160, 160}}, .colour = opaque, .radius = 80},
         std::numbers::pi_v<float> * 80 * 80, 2 * std::numbers::pi_v<float> * 80, 5},
    };
    for (const auto& c : cases) {
        ImGui::NewFrame();
        ImDrawList& list = *ImGui::GetBackgroundDrawList();
        ui.build({c.command}, list);
        ImGui::Render();
        const auto triangles = fill_triangles(list);
        ASSERT_GE(triangles.size(), 3u) << c.name;
        float area = 0, edges = 0;
        int clockwise = 0;
        for (const auto& [a, b, t] : triangles) {
            const float twice = twice_signed_area(a, b, t);
            clockwise += twice > 0 ? 1 : twice < 0 ? -1 : 0;
            area += std::abs(twice) / 2;
            edges += distance(a, b) + distance(b, t) + distance(t, a);
        }
        // One sense throughout and the outline's area: no triangle overlaps another or is missing.
        EXPECT_EQ(std::abs(clockwise), static_cast<int>(triangles.size())) << c.name;
        EXPECT_NEAR(area, c.outline_area, c.outline_area * 0.03f) << c.name;
        // Each inner edge counts twice and the outline once; a fan's inner edges run to 6 (the panel) and
        // 10 (the button) times the outline.
        const float inner = (edges - c.perimeter) / 2;
        EXPECT_LT(inner, c.most_inner * c.perimeter) << c.name;
    }
}

}  // namespace
}  // namespace skyramp
