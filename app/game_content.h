#pragma once
// Where the installed game finds its own scenes and its content, and the content service of a host.

#include <filesystem>
#include <memory>
#include <string>

#include "app/launch_options.h"
#include "platform/content/content_service.h"

namespace skyramp {

class Harness;

/// The folder of the running executable.
[[nodiscard]] std::filesystem::path executable_dir();
/// The file:// address of the content folder the build made for the game in `app_dir`.
[[nodiscard]] std::string default_content_url(const std::filesystem::path& app_dir);
/// The game's own scenes ("Content", "Menu" and what they use) beside the game in `app_dir`.
[[nodiscard]] std::string installed_scenes_dir(const std::filesystem::path& app_dir);
/// The scenes of the source tree: levels and the sandbox, for starts that skip the content scene.
[[nodiscard]] std::string source_scenes_dir();
/// The installed scenes, unless the command line starts somewhere they do not have.
[[nodiscard]] std::string scenes_dir_for(const LaunchOptions& o, const std::filesystem::path& app_dir);

/// A content service added to `engine`, its address made the loader's SERVER_URL. The service never touches
/// the engine once the engine is gone, but an engine that lives on must remove it first.
[[nodiscard]] std::unique_ptr<ContentService> add_content_service(Engine& engine, const std::string& data_dir,
                                                                  const std::string& content_url,
                                                                  bool offline);

/// A content service in a host's engine, serving the loader's SERVER_URL; it must go before the host does.
class HostedContent {
public:
    /// The cache goes into `data_dir`; `content_url` becomes SERVER_URL.
    HostedContent(Harness& host, const std::string& data_dir, const std::string& content_url, bool offline);
    ~HostedContent();
    HostedContent(const HostedContent&) = delete;
    HostedContent& operator=(const HostedContent&) = delete;

    [[nodiscard]] ContentService& service() { return *service_; }

private:
    Harness& host_;
    std::unique_ptr<ContentService> service_;
};

}  // namespace skyramp
