/*
 * Works out, from the executable's folder, which scenes folder and content address a start uses,
 * and ties a content service to an engine. The path functions only compute; the service functions
 * change the engine's systems and the global SERVER_URL. HostedContent pairs adding the service
 * with removing it.
 */
#include "app/game_content.h"

#include <system_error>

#include "content/app_constants.h"
#include "platform/backends/headless/harness.h"
#include "platform/content/content_address.h"
#include "platform/content/content_service.h"

namespace skyramp {

namespace fs = std::filesystem;

fs::path executable_dir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, the working directory stands in for the executable's folder.
    return ec ? fs::current_path(ec) : exe.parent_path();
}

std::string default_content_url(const fs::path& app_dir) {
    std::error_code ec;
    // The weak form accepts a path whose last parts do not exist yet; on an error the unresolved
    // path is used.
    const fs::path folder = fs::weakly_canonical(app_dir / SKYRAMP_CONTENT_FROM_APP, ec);
    return ContentAddress::file_url((ec ? app_dir / SKYRAMP_CONTENT_FROM_APP : folder).string());
}

std::string installed_scenes_dir(const fs::path& app_dir) {
    return (app_dir / "scenes").string();
}

std::string source_scenes_dir() {
    return std::string(SKYRAMP_SOURCE_DIR) + "/scenes";
}

std::string scenes_dir_for(const LaunchOptions& o, const fs::path& app_dir) {
    const fs::path installed = installed_scenes_dir(app_dir);
    // These starts take the source tree's scenes: level 3 alone does, level 3 with from_package
    // does not.
    const bool skips_content =
        (o.level > 0 && !o.from_package) || o.sandbox || o.profile > 0 || !o.script.empty();
    const bool installed_start = o.scene.empty() || fs::exists(installed / (o.scene + ".json"));
    if (skips_content || !installed_start || !fs::exists(installed / "build.json"))
        return source_scenes_dir();
    return installed.string();
}

std::unique_ptr<ContentService> add_content_service(Engine& engine, const std::string& data_dir,
                                                    const std::string& content_url, bool offline) {
    ContentSettings settings;
    settings.data_folder = data_dir;
    settings.content_address = content_url;
    settings.offline = offline;
    auto service = std::make_unique<ContentService>(engine, settings);
    engine.add_system(*service);
    // Set from the service, not from the argument, so the loader sees the address the service
    // reports.
    APPCONSTANTS::SERVER_URL = service->content_address();
    return service;
}

HostedContent::HostedContent(Harness& host, const std::string& data_dir, const std::string& content_url,
                             bool offline)
    : host_(host), service_(add_content_service(host.engine(), data_dir, content_url, offline)) {}

HostedContent::~HostedContent() {
    // The body runs before service_ is destroyed, so the engine lets go of a service that still
    // exists.
    host_.engine().remove_system(*service_);
}

}  // namespace skyramp
