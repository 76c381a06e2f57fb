// The 2D layer's draw lists, built with a real GL context, so they need a display (window_display.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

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

// Shapes, text, panels and fills share the font atlas, so a screen of them is one draw call; only a clip
// or a picture of its own starts another.
TEST_F(UiBatching, OneDrawCallUntilClipOrOwnPicture) {
    {
        gl::UiRenderer ui;
        ASSERT_TRUE(ui.init(gl::Dialect::desktop));
        const std::string png = (std::filesystem::temp_directory_path() / "skyramp_ui_white.png").string();
        ASSERT_TRUE(write_png(Image{.width = 1, .height = 1, .rgba = {255, 255, 255, 255}}, png));
        ASSERT_TRUE(ui.load_image("badge", png));
        const std::vector<UiCommand> hud{
            UiRoundedRect{.rect = {{10, 10}, {200, 60}}, .colour = {0.2f, 0.2f, 0.3f, 0.8f}, .radius = 16},
            UiText{
                .rect = {{10, 10}, {200, 60}}, .text = "01:56", .font_size = 40, .shadow = {0, 0, 0, 0.5f}},
            UiImage{.rect = {{220, 10}, {20, 20}}, .sprite = "star"},
            UiImage{.rect = {{250, 10}, {90, 90}}, .sprite = "ring", .tint = {0, 1, 1, 1}},
            UiImage{.rect = {{350, 10}, {300, 300}},
                    .sprite = "circle",
                    .fill = UiFill::radial,
                    .fill_amount = 0.6f},
            UiRoundedRect{.rect = {{10, 80}, {100, 40}}, .radius = 8, .outline_width = 3},
            UiFilledRect{.rect = {{10, 130}, {50, 50}}, .rotation = 30},
            UiImage{.rect = {{70, 130}, {40, 40}}, .sprite = ""},
            UiText{.rect = {{10, 200}, {300, 30}}, .text = "RESPAWN\nGAS", .font_size = 17, .bold = true},
        };
        std::vector<UiCommand> clipped = hud, pictured = hud;
        clipped.insert(clipped.begin() + 3,
                       {UiPushClip{.rect = {{0, 0}, {100, 100}}}, UiRoundedRect{}, UiPopClip{}});
        pictured.insert(pictured.begin() + 3, UiImage{.rect = {{0, 0}, {10, 10}}, .sprite = "badge"});
        const struct {
            const char* name;
            const std::vector<UiCommand>& commands;
            int draws;
        } cases[] = {{"shapes, texts and panels", hud, 1},
                     {"a clip between", clipped, 3},
                     {"a picture of its own between", pictured, 3}};
        for (const auto& c : cases) {
            ImGui::NewFrame();
            ImDrawList& list = *ImGui::GetBackgroundDrawList();
            ui.build(c.commands, list);
            ImGui::Render();
            EXPECT_EQ(std::count_if(list.CmdBuffer.begin(), list.CmdBuffer.end(),
                                    [](const ImDrawCmd& cmd) { return cmd.ElemCount > 0; }),
                      c.draws)
                << c.name;
        }
    }
}

}  // namespace
}  // namespace skyramp
