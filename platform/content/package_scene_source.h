#pragma once
// Lets the scene manager find the scenes and prefabs of a loaded package by their build-list names.

#include <memory>

#include "platform/content/content_package.h"
#include "platform/core/scene_manager.h"

namespace skyramp {

/// Scenes by the package's index; prefabs ("prefabs/x") and animation controllers ("animations/x") by
/// their entries "prefabs/x.json" and "animations/x.json". Labels read
/// "<package>:<entry>", so messages and the scene-load line name the package.
class PackageSceneSource final : public SceneSource {
public:
    explicit PackageSceneSource(std::shared_ptr<ContentPackage> package) : package_(std::move(package)) {}
    std::optional<std::string> read(const std::string& name, std::string& label) override;
    [[nodiscard]] const std::shared_ptr<ContentPackage>& package() const { return package_; }

private:
    std::shared_ptr<ContentPackage> package_;
};

}  // namespace skyramp
