#pragma once
// The inputs the game reads from outside, each wrapped as one function of bytes that says what became of
// them. libFuzzer (fuzz_entry.cpp) and the mutation test both call these, so a finding of one replays in
// the other.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace skyramp::fuzz {

struct Outcome {
    bool accepted = false;
    std::vector<std::string> errors;  ///< the error lines the input caused
    std::string fault;                ///< a promise the code broke with this input; empty when sound
};

using TargetFunction = Outcome (*)(std::string_view input);

struct Target {
    const char* name;
    TargetFunction run;
};

/// scene, package, manifest, hash.
[[nodiscard]] std::span<const Target> targets();
[[nodiscard]] const Target* find_target(std::string_view name);

/// A scene file loaded with the game's component registry, three headless frames, unloaded. The input may
/// carry prefabs after the scene: sections that start with a line "@@ NAME" become "prefabs/NAME".
Outcome load_scene(std::string_view input);
/// A package archive from bytes: opened, its index checked, every entry read, unloaded.
Outcome read_package(std::string_view input);
/// A manifest package to the hash of "gameplay".
Outcome read_manifest(std::string_view input);
/// The text of a content hash.
Outcome parse_hash(std::string_view input);

/// The scene text and the prefabs (name, text) of a scene input.
struct SceneInput {
    std::string scene;
    std::vector<std::pair<std::string, std::string>> prefabs;
};
[[nodiscard]] SceneInput split_scene_input(std::string_view input);

}  // namespace skyramp::fuzz
