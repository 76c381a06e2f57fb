#pragma once
// House ads for the maker's other games: a banner, a big banner and a full-screen interstitial, each
// showing a picture drawn at random from its list, leading to the store page. They stand in for network
// ads while the device is offline. The interstitial pauses the game while it is open and, when it closes,
// restores the time scale it found and asks the facade to bring back the banner it took down.
//
// Pictures are Image elements kept in scene data (usually under a hidden "Pictures" object): showing one
// copies its sprite and colour onto the ad's picture element, and the text of its "Label" child onto the
// picture's "Label" child, so an ad without a loaded sprite still reads as a coloured card with a title.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

class CPAdManager : public Component {
public:
    static Ref<CPAdManager> instance;

    // Scene data.
    std::vector<Ref<Image>> InterstitialCPImage;
    std::vector<Ref<Image>> BannerCPImage;
    std::vector<Ref<Image>> BigBannerCPImage;
    Ref<GameObject> InterstitialCP;  ///< its second child carries the picture
    Ref<GameObject> BannerCP;        ///< its first child carries the picture
    Ref<GameObject> BigBannerCP;     ///< its first child carries the picture
    std::string link;                ///< store page the pictures lead to; http or https only
    bool toMM = false;               ///< not used by any operation
    bool isAppOpen = false;          ///< cleared when the house interstitial closes
    bool isPaused = false;           ///< when set, closing the interstitial leaves the time scale alone

    // State.
    bool isInterstitialShowing = false;
    int RandomBannerNo = 0;
    int RandomBigBannerNo = 0;
    int RandomInterstitialNo = 0;

    static void describe(Describer<CPAdManager>& d);
    void awake() override;

    /// Shows the house banner with a random picture; logs an error and skips when it has no pictures.
    void ShowBannerCP();
    /// Hides the house banner.
    void HideBannerCP();
    /// Shows the house big banner with a random picture; logs an error and skips when it has no pictures.
    void ShowBigBannerCP();
    /// Hides the house big banner.
    void HideBigBannerCP();
    /// Takes the banner down, opens the house interstitial and pauses the game (time scale 0).
    void ShowInterstitialCP();
    /// Closes the house interstitial, restores the time scale it found and brings the banner back.
    void HideInterstitialCP();
    /// Opens `link` outside the game; anything but an http or https address is refused with an error line.
    void OpenLink();

private:
    /// Draws a picture from `pictures` into `index` and puts it on child `child` of `ad`; false (logged)
    /// when the list or the ad cannot give one.
    bool show_random_picture(const std::vector<Ref<Image>>& pictures, int& index, GameObject* ad,
                             size_t child, const char* what);
    void set_shown(GameObject* ad, bool shown, const char* what);

    double time_scale_found_ = 1;  ///< the time scale when the house interstitial opened
};

}  // namespace skyramp
