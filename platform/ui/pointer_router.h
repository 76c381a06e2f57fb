#pragma once
// Hands each frame's pointer events to the screen element they press, and keeps a pressed element as the
// receiver of that pointer's drags and release.

#include <map>

#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace skyramp {

class PointerRouter final : public EngineSystem {
public:
    void frame_start(Engine& engine) override;

private:
    std::map<int, Ref<Component>> captured_;
};

}  // namespace skyramp
