#pragma once
// The ad-consent dialog: offered until the player answers, with the game paused while it is open. The
// answer is stored for the ad facade, which reads it at the next app start.

#include <string>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"

namespace skyramp {

class SaveStore;

class ConsentScript : public Component {
public:
    // Scene data.
    std::string PrivacyPolicy;  ///< web address of the privacy policy
    Ref<GameObject> dialog;     ///< the dialog panel

    /// Whether the dialog is to be offered ("showConsent" is 0 or absent).
    [[nodiscard]] static bool showConsent(const SaveStore& store);
    /// Whether "setConsent" holds any value but 0.
    [[nodiscard]] static bool getuserconsent(const SaveStore& store);

    static void describe(Describer<ConsentScript>& d);
    /// Shows or skips the dialog at once (a delayed call of 0 s).
    void start() override;

    /// Pauses or resumes the game and shows the dialog while it is to be offered; logs the state.
    void ShowConsent();
    /// Shows the dialog.
    void ShowConsentDialog();
    /// Answered: personalised ads.
    void Yes();
    /// Answered: no personalised ads.
    void No();
    /// Not answered: no personalised ads, asked again at the next start.
    void Decline();
    /// Opens the privacy policy; counts as answered for later starts, the dialog stays open.
    void openPrivacyPolicy();

private:
    void answer(bool answered, bool consent, const char* line);
};

}  // namespace skyramp
