#pragma once
// What the command line asks the game to do.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ad_sdk/simulated_ad_network.h"

namespace skyramp {

struct LaunchOptions {
    std::string scene;  ///< empty: the start scene of the build list
    std::string data_dir;
    std::string scenes_dir;   ///< empty: chosen by the start (see scenes_dir_for)
    std::string content_url;  ///< SERVER_URL; empty: the build's content folder
    std::string script;
    std::string screenshot;  ///< write the picture after `frames` frames and exit
    bool headless = false;
    bool window = false;  ///< a script runs in a window
    bool sandbox = false;
    bool offline = false;
    int frames = 0;      ///< stop after this many frames (0: run until closed)
    double profile = 0;  ///< seconds of game time to drive the scripted profile
    int width = 1600, height = 900;
    int level = 0;                      ///< start this level directly (1..10); 0: the start scene
    bool from_package = false;          ///< reach `level` through the content screen and its package
    bool drive = false;                 ///< ... and let its scripted driver drive it
    std::string mode = "easy";          ///< easy or expert, for `level`
    int car = -1;                       ///< car index for `level`; -1 keeps the stored one
    std::optional<std::uint64_t> seed;  ///< seed of the game's random draws; none: from the device
    std::string quality;                ///< low, medium or high; empty: the stored one, else measured
    ad_sdk::AdFault ad_fault = ad_sdk::AdFault::none;  ///< how the simulated ad network misbehaves
};

}  // namespace skyramp
