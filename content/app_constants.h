#pragma once
// Configuration of the gameplay content flow: where the content lives and the texts the loader shows.

#include <string>

namespace skyramp {

struct APPCONSTANTS {
    /// Base address of the content folder, ending with "/"; set by the app from its content-address setting.
    static inline std::string SERVER_URL;
    // Kept as spelled: the content folder's layout, players' cached packages and the texts players see.
    static constexpr const char* AS_BUNDLE_STRING = "AssetBundles";
    static constexpr const char* AS_BUNDLE_MANIFEST_STRING = "AssetBundleManifest";
    static constexpr const char* AS_BUNDLE_NAME = "gameplay";
    static constexpr const char* AS_BUNDLE_VERSION_FILE_NAME = "Version.txt";
    static constexpr const char* AS_BUNDLE_HASH = "AssetBundleHash";
    static constexpr const char* NO_INTERNET_CONNECTION_MSG =
        "UNABLE TO CONNECT TO INTERNET. CHECK YOUR INTERNET FOR DOWNLOADING GAME ASSETS.";
    static constexpr const char* DOWNLOADING_GAME_ASSETS_MSG_NEW_AS_BUNDLE =
        "A NEW VERSION IS AVAILABLE, DOWNLOADING.";
};

}  // namespace skyramp
