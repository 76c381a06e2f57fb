#pragma once
// The splash of the menu scene, once per app run: the logo animation, a fade, the account logo with its
// button, then the consent dialog, the main menu and, on the very first start, the daily reward.
// Later menu loads in the same run go straight to the main menu. Waits are game time, so an open consent
// dialog (time scale 0) holds the hand-off until it is answered.

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

class Loading : public Component {
public:
    static constexpr const char* logo_state = "MarloAnimation";

    // Scene data.
    Ref<GameObject> MainMenu;        ///< the main menu panel
    Ref<GameObject> AccountLogo;     ///< child 2 shows at the end of the splash; child 3 is its button
    Ref<GameObject> MenuController;  ///< carries MenuControllers
    Ref<GameObject> consent;         ///< the consent dialog's object
    Ref<GameObject> dailyReward;     ///< carries DailyRewared
    Ref<Image> FadeScreen;

    static void describe(Describer<Loading>& d);
    void on_enable() override;

    /// The account logo's button: fade, consent dialog, then the main menu.
    void StartGame();

private:
    Sequence splash();
    Sequence hand_off();
};

}  // namespace skyramp
