#include "world/gui_manager.h"

#include "level/game_manager.h"
#include "level/ui_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

namespace skyramp {

void GUIManager::describe(Describer<GUIManager>& d) {
    d.field("MiniMapTexture", &GUIManager::MiniMapTexture)
        .field("MiniMapMaterial", &GUIManager::MiniMapMaterial, Need::required)
        .field("_Pos", &GUIManager::_Pos)
        .field("_Size", &GUIManager::_Size);
}

void GUIManager::paint(ScreenPass& pass) {
    // The map goes with the driving controls: the end and pause panels are see-through and it would show
    // under them, and over an opening cutscene.
    if (GameManager::GameOver || !driving_controls_shown() || MiniMapTexture.empty() || !MiniMapMaterial)
        return;
    pass.draw_texture(MiniMapTexture, *MiniMapMaterial, rectangle(pass.screen()));
}

bool GUIManager::driving_controls_shown() {
    const UIController* screens = GameManager::UC.get();
    return !screens || !screens->InGame || screens->InGame->shown();
}

render::UiRect GUIManager::rectangle(glm::ivec2 screen) const {
    const glm::vec2 size(screen);
    return {_Pos * size, _Size * size};
}

}  // namespace skyramp
