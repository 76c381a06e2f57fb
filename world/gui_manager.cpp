#include "world/gui_manager.h"

#include "level/game_manager.h"
#include "platform/core/reflection.h"

namespace skyramp {

void GUIManager::describe(Describer<GUIManager>& d) {
    d.field("MiniMapTexture", &GUIManager::MiniMapTexture)
        .field("MiniMapMaterial", &GUIManager::MiniMapMaterial, Need::required)
        .field("_Pos", &GUIManager::_Pos)
        .field("_Size", &GUIManager::_Size);
}

void GUIManager::paint(ScreenPass& pass) {
    // The map goes with the driving controls: the end panels are see-through and it would show under them.
    if (GameManager::GameOver || MiniMapTexture.empty() || !MiniMapMaterial) return;
    pass.draw_texture(MiniMapTexture, *MiniMapMaterial, rectangle(pass.screen()));
}

render::UiRect GUIManager::rectangle(glm::ivec2 screen) const {
    const glm::vec2 size(screen);
    return {_Pos * size, _Size * size};
}

}  // namespace skyramp
