#pragma once
// A character's pose on six animation layers: whenever shown it plays one state per layer on its own
// animation controller, "Null" where a layer has no name.

#include <array>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class Animator;

class PlayAnimation : public Component {
public:
    std::string baseLayer, underBody, rightArm, leftArm, upperBody, fullBody;  ///< states of layers 0..5
    float animatorSpeed = 1;

    static constexpr const char* empty_state = "Null";

    static void describe(Describer<PlayAnimation>& d);

    /// Plays the six states, then sets the controller's speed; nothing without a controller.
    void PlayAnims();
    [[nodiscard]] const std::vector<std::string>& selected() const { return selectedAnims; }

    void on_enable() override;

private:
    Ref<Animator> controller_;
    std::vector<std::string> selectedAnims;
};

}  // namespace skyramp
