#pragma once
// The dark backdrop of the instructions: whenever shown, its image fades from clear to black over 1 s of
// game time, then the instruction panel is shown.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

// Kept as spelled: scene data names this type, its fields and its operations so.
class Dialogues_Panel : public Component {
public:
    static constexpr double fade_seconds = 1.0;

    Ref<GameObject> _Instruction;  ///< shown 1 s after the panel

    static void describe(Describer<Dialogues_Panel>& d);
    void on_enable() override;

private:
    Sequence show_instruction();
};

}  // namespace skyramp
