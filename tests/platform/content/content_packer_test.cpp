// skyramp-pack on the shipped scenes: reproducible, sensitive to every change, and refusing what the game's
// loader refuses.
#include <gtest/gtest.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/content/content_package.h"
#include "tests/platform/content/content_test_folder.h"
#include "tools/pack/content_packer.h"

namespace skyramp::testing {
namespace fs = std::filesystem;
namespace {

// Packs scene folders into temporary output folders and compares the results by bytes, by hash and
// through the package reader. The shipped scenes are the baseline; scenes_with derives a copy with
// one edited level, either to change the hash or to break the build. The failing case runs twice,
// through pack_content and through the command-line tool, and both must report the same error.
const fs::path shipped_scenes = fs::path(SKYRAMP_SOURCE_DIR) / "scenes";

// The version is fixed because it is written to Version.txt; two packs can then differ there only
// through the gameplay hash.
PackResult pack(const fs::path& scenes, const fs::path& out) {
    return pack_content({scenes.string(), out.string(), "1.0.0"});
}

/// A copy of the shipped scenes with one change made to level `level`'s document.
fs::path scenes_with(const TestFolder& folder, int level,
                     const std::function<void(nlohmann::json&)>& change) {
    // The copy refuses to overwrite existing files and throws, so a TestFolder can take one such
    // copy.
    const fs::path copy = folder.path() / "scenes";
    fs::copy(shipped_scenes, copy, fs::copy_options::recursive);
    const fs::path file = copy / (std::to_string(level) + ".json");
    auto doc = nlohmann::json::parse(read_bytes(file));
    change(doc);
    write_bytes(file, doc.dump(2));
    return copy;
}

/// Compared by hash, so a failure prints 32 digits rather than two archives.
ContentHash hash_of(const fs::path& file) {
    return ContentHash::of_bytes(read_bytes(file));
}

// Runs the tool through the shell, with stderr merged into the returned text. Arguments are not
// quoted, so a path with spaces would be split. The status is what pclose returns, a wait status
// and not the exit code: on Linux an exit code of 1 appears as 256. It is -1 if the pipe could not
// be opened.
std::string run_tool(const std::string& arguments, int& status) {
    std::string output;
    FILE* pipe = ::popen((std::string(SKYRAMP_PACK_TOOL) + " " + arguments + " 2>&1").c_str(), "r");
    // A line longer than the buffer arrives in several pieces, which are appended in order, so the
    // output stays whole.
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    status = pipe ? ::pclose(pipe) : -1;
    return output;
}

TEST(ContentPackerTest, SameScenesGiveTheSameBytesAndAReadablePackage) {
    TestFolder folder;
    const PackResult first = pack(shipped_scenes, folder.path() / "a");
    const PackResult second = pack(shipped_scenes, folder.path() / "b");
    ASSERT_TRUE(first.ok) << first.error;
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_EQ(first.gameplay_hash, second.gameplay_hash);
    // Covers the package, its manifest package and the version file, so a timestamp or an unstable
    // entry order in one of them would fail here.
    for (const char* file : {"gameplay", "AssetBundles", "Version.txt"})
        EXPECT_EQ(read_bytes(folder.path() / "a" / file), read_bytes(folder.path() / "b" / file)) << file;
    // The folder the build publishes is the same package.
    EXPECT_EQ(read_bytes(fs::path(SKYRAMP_CONTENT_DIR) / "gameplay"),
              read_bytes(folder.path() / "a" / "gameplay"));

    auto gameplay = ContentPackage::open_file(folder / "a/gameplay", "gameplay");
    ASSERT_NE(gameplay, nullptr);
    EXPECT_EQ(hash_of(folder.path() / "a" / "gameplay"), first.gameplay_hash);
    for (int level = 1; level <= 10; ++level) {
        const std::string* entry = gameplay->index().entry_of(std::to_string(level));
        ASSERT_NE(entry, nullptr) << level;
        // EXPECT_TRUE around the comparison keeps a failure from printing two whole documents.
        EXPECT_TRUE(gameplay->read(*entry) == read_bytes(shipped_scenes / (std::to_string(level) + ".json")))
            << level;
    }
    // This loop checks whatever prefab and animation entries the package has and would pass if
    // there were none, so the two has_entry checks after it require one of each.
    for (const std::string& entry : gameplay->entry_names()) {
        if (entry.starts_with("prefabs/") || entry.starts_with("animations/")) {
            EXPECT_TRUE(gameplay->read(entry) == read_bytes(shipped_scenes / entry)) << entry;
        }
    }
    EXPECT_TRUE(gameplay->has_entry("prefabs/level_hud.json"));
    EXPECT_TRUE(gameplay->has_entry("animations/police.json"));

    auto manifest_package = ContentPackage::open_file(folder / "a/AssetBundles", "AssetBundles");
    ASSERT_NE(manifest_package, nullptr);
    std::string error;
    auto manifest = manifest_package->load_manifest(error);
    ASSERT_NE(manifest, nullptr) << error;
    // The same hash has to agree in three places: the pack result, the manifest and Version.txt.
    EXPECT_EQ(manifest->hash_of("gameplay", error), first.gameplay_hash);
    EXPECT_EQ(read_bytes(folder.path() / "a" / "Version.txt"),
              "version 1.0.0\ngameplay " + first.gameplay_hash.to_string() + "\n");
}

TEST(ContentPackerTest, ChangedSceneGivesANewHash) {
    TestFolder folder;
    // Changes one string, the name of level 3's first object, and leaves the document valid for
    // the loader.
    const fs::path changed = scenes_with(folder, 3, [](nlohmann::json& doc) {
        doc["objects"][0]["name"] = doc["objects"][0]["name"].get<std::string>() + "Renamed";
    });
    const PackResult original = pack(shipped_scenes, folder.path() / "a");
    const PackResult result = pack(changed, folder.path() / "b");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_NE(result.gameplay_hash, original.gameplay_hash);
}

TEST(ContentPackerTest, SceneTheLoaderRefusesFailsTheBuildWithFileAndJsonPath) {
    TestFolder folder;
    // A string where a position belongs. Index 1 is the second object, and the expected error
    // names it the same way, as /objects/1/transform/position.
    const fs::path broken = scenes_with(
        folder, 4, [](nlohmann::json& doc) { doc["objects"][1]["transform"]["position"] = "up"; });
    const PackResult result = pack(broken, folder.path() / "out");
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.starts_with("scenes/4.json: /objects/1/transform/position")) << result.error;
    EXPECT_FALSE(fs::exists(folder.path() / "out" / "gameplay"));

    // The same broken folder goes through the tool. Because stderr and stdout are merged and
    // compared exactly, the tool may print nothing beyond its prefix and the library's error.
    int status = 0;
    const std::string output =
        run_tool("--scenes " + broken.string() + " --out " + (folder / "tool") + " --version 1.0.0", status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(output, "skyramp-pack: " + result.error + "\n");
    EXPECT_FALSE(fs::exists(folder.path() / "tool" / "gameplay"));
}

}  // namespace
}  // namespace skyramp::testing
