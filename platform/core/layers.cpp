#include "platform/core/layers.h"

namespace skyramp {

Layers& Layers::global() {
    static Layers layers;
    return layers;
}

Layers::Layers() {
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
    names_[8] = "Player";
    names_[9] = "Track";
    names_[10] = "Traffic";
    names_[11] = "Minimap";
    names_[12] = "Radar";      // radar blips in range, drawn by the radar camera only
    names_[13] = "Invisible";  // drawn by no camera
    names_[14] = "Hazard";     // fires: water hits them, cars drive through
}

int Layers::index(std::string_view name) const {
    for (int i = 0; i < 32; ++i)
        if (!names_[i].empty() && names_[i] == name) return i;
    return -1;
}

const std::string& Layers::name(int index) const {
    static const std::string none;
    return index >= 0 && index < 32 ? names_[index] : none;
}

bool Layers::define(int index, std::string name) {
    if (index < 0 || index >= 32) return false;
    names_[index] = std::move(name);
    return true;
}

unsigned Layers::mask(std::initializer_list<std::string_view> names) const {
    unsigned m = 0;
    for (auto n : names)
        if (int i = index(n); i >= 0) m |= 1u << i;
    return m;
}

}  // namespace skyramp
