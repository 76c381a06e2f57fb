// The package reader against archives built here: hostile ones are refused with one line, good ones read.
#include <gtest/gtest.h>

#include "platform/content/content_package.h"
#include "platform/store/log.h"
#include "tests/platform/content/content_test_folder.h"
#include "tests/platform/content/raw_zip.h"

namespace skyramp::testing {
namespace {

// Builds zip archives with build_raw_zip and opens them through ContentPackage, both from a file
// and from bytes in memory. The hostile table pairs a broken archive with a fragment of the
// refusal it must cause, and one parameterized test runs the whole table through both ways of
// opening. The remaining tests use well-formed archives to fix reading, the index check, unloading
// and the manifest's lifetime. Where log lines are counted, the capture sink is attached just
// before the calls under test, so earlier lines do not count.
std::vector<RawZipEntry> one(RawZipEntry entry) {
    return {std::move(entry)};
}

// The names "0.json", "1.json" and so on are distinct, so a large count meets the entry limit and
// not the duplicate-name rule.
std::vector<RawZipEntry> many_entries(size_t count) {
    std::vector<RawZipEntry> entries;
    for (size_t i = 0; i < count; ++i) entries.push_back({std::to_string(i) + ".json", "x"});
    return entries;
}

struct Hostile {
    const char* label;
    std::vector<RawZipEntry> entries;
    const char* rule;  ///< part of the error line
    bool central_directory = true;
};

std::vector<Hostile> hostile_archives() {
    // One MiB of zeros deflates at roughly 1000:1, far beyond the 200:1 limit that the "ratio" row
    // expects to hit.
    const std::string zeros(1 << 20, '\0');
    return {
        {"parent", one({"../x", "1"}), "\"..\" in entry name"},
        {"absolute", one({"/x", "1"}), "absolute entry name"},
        {"nested_parent", one({"a/../../x", "1"}), "\"..\" in entry name"},
        {"drive", one({"C:/x", "1"}), "drive letter"},
        {"backslash", one({"a\\..\\x", "1"}), "\"\\\" in entry name"},
        {"nul", one({std::string("a\0b", 3), "1"}), "control character"},
        {"duplicate", {{"a.json", "1"}, {"a.json", "2"}}, "duplicate entry name \"a.json\""},
        {"symlink", one({"link", "/etc/passwd", false, {}, {}, 0120777}), "symbolic link"},
        {"too_many", many_entries(4097), "more than 4096 entries"},
        {"inflates_past_size", one({"big", std::string(5000, 'a'), true, 100u}), "entry \"big\""},
        {"ratio", one({"zeros", zeros, true}), "compression ratio over 200:1"},
        {"bad_crc", one({"a", "hello", false, {}, 0x12345678u}), "entry \"a\""},
        {"no_central_directory", one({"a", "hello"}), "no central directory", false},
    };
}

class HostileArchiveTest : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileArchiveTest, RefusedWithOneErrorLineAndNothingWritten) {
    TestFolder folder;
    const std::string path = folder / "hostile";
    write_bytes(path, build_raw_zip(GetParam().entries, GetParam().central_directory));
    // Taken after the archive is written, so the archive itself belongs to the expected set and
    // whatever else appears later is a difference.
    const auto before = files_under(folder.path());
    auto capture = std::make_shared<CaptureSink>();
    auto handle = log::attach(capture);

    EXPECT_EQ(ContentPackage::open_file(path, "hostile"), nullptr);
    EXPECT_EQ(ContentPackage::open_memory(read_bytes(path), "hostile"), nullptr);

    // An assertion, because with no lines captured the loop below would pass without checking a
    // thing.
    ASSERT_EQ(capture->lines.size(), 2u);  // one per open
    for (const LogLine& line : capture->lines) {
        EXPECT_EQ(line.level, LogLevel::error);
        EXPECT_TRUE(line.text.starts_with("package hostile refused: ")) << line.text;
        EXPECT_NE(line.text.find(GetParam().rule), std::string::npos) << line.text;
    }
    EXPECT_EQ(files_under(folder.path()), before);
}

// The labels become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, HostileArchiveTest, ::testing::ValuesIn(hostile_archives()),
                         [](const auto& info) { return std::string(info.param.label); });

std::string good_archive() {
    return build_raw_zip({{"index.json", R"({"scenes": {"3": "scenes/3.json"}})"},
                          {"scenes/3.json", R"({"objects": []})", true},
                          {"prefabs/hud.json", std::string(3000, ' ') + "{}", true}});
}

TEST(ContentPackageTest, GoodArchiveReadsInPlaceWithItsIndex) {
    TestFolder folder;
    write_bytes(folder / "gameplay", good_archive());
    auto package = ContentPackage::open_file(folder / "gameplay", "gameplay");
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->scene_paths(), std::vector<std::string>{"scenes/3.json"});
    EXPECT_EQ(package->read("scenes/3.json"), R"({"objects": []})");
    EXPECT_EQ(package->read("prefabs/hud.json")->size(), 3002u);
    // The archive is still the sole file after the reads, which shows that entries are not
    // unpacked next to it.
    EXPECT_EQ(files_under(folder.path()), std::set<std::string>{"gameplay"});

    // Attached after the successful reads. Two failing reads follow, one for a missing entry and
    // one after the unload, and two lines are expected in total.
    auto capture = std::make_shared<CaptureSink>();
    auto handle = log::attach(capture);
    EXPECT_EQ(package->read("scenes/4.json"), std::nullopt);
    package->unload(false);
    EXPECT_FALSE(package->loaded());
    EXPECT_EQ(package->read("scenes/3.json"), std::nullopt);
    EXPECT_EQ(capture->lines.size(), 2u);
}

TEST(ContentPackageTest, IndexMayNameOnlyEntriesThePackageHas) {
    auto capture = std::make_shared<CaptureSink>();
    auto handle = log::attach(capture);
    // The index is valid JSON, but the archive has no scenes/3.json, so the package is refused at
    // opening and not at the first read of the scene.
    const std::string bytes = build_raw_zip({{"index.json", R"({"scenes": {"3": "scenes/3.json"}})"}});
    EXPECT_EQ(ContentPackage::open_memory(bytes, "gameplay"), nullptr);
    ASSERT_EQ(capture->lines.size(), 1u);
    EXPECT_EQ(capture->lines[0].text,
              "package gameplay refused: index names entry \"scenes/3.json\" that the package lacks");
}

TEST(ContentPackageTest, ManifestIsAnObjectLoadedFromThePackage) {
    const std::string hash(32, 'a');
    // The malformed "12" does not stop the manifest from loading. It is reported when hash_of asks
    // for that name, so one bad entry leaves the others usable.
    auto package = ContentPackage::open_memory(
        build_raw_zip({{"AssetBundleManifest", R"({"gameplay": ")" + hash + R"(", "bad": "12"})"}}),
        "AssetBundles");
    ASSERT_NE(package, nullptr);
    std::string error;
    auto kept = package->load_manifest(error);
    ASSERT_NE(kept, nullptr) << error;
    // value_or turns a missing hash into the default one, so the comparison fails and prints the
    // error instead of dereferencing an empty optional.
    EXPECT_EQ(kept->hash_of("gameplay", error).value_or(ContentHash()).to_string(), hash) << error;
    EXPECT_EQ(kept->hash_of("bad", error), std::nullopt);
    EXPECT_EQ(error, "AssetBundleManifest: hash of \"bad\" is not 32 hex digits");
    EXPECT_EQ(kept->hash_of("other", error), std::nullopt);
    EXPECT_EQ(error, "AssetBundleManifest has no hash for \"other\"");

    package->unload(false);
    // unload(false) closes the package but leaves objects already loaded from it working.
    EXPECT_TRUE(kept->hash_of("gameplay", error).has_value());
    auto second = ContentPackage::open_memory(
        build_raw_zip({{"AssetBundleManifest", R"({"gameplay": ")" + hash + R"("})"}}), "AssetBundles");
    ASSERT_NE(second, nullptr);
    auto manifest = second->load_manifest(error);
    ASSERT_NE(manifest, nullptr) << error;
    // unload(true) also invalidates the loaded objects. The manifest pointer can still be called,
    // but valid() is false and hash_of finds nothing, even for a name the manifest held.
    second->unload(true);
    EXPECT_FALSE(manifest->valid());
    EXPECT_EQ(manifest->hash_of("gameplay", error), std::nullopt);
}

TEST(ContentPackageTest, PackageWithoutManifestSaysSo) {
    // An archive without index.json still opens. The missing manifest shows up in load_manifest,
    // through its error text.
    auto package = ContentPackage::open_memory(build_raw_zip({{"other", "{}"}}), "AssetBundles");
    ASSERT_NE(package, nullptr);
    std::string error;
    EXPECT_EQ(package->load_manifest(error), nullptr);
    EXPECT_EQ(error, "package AssetBundles has no AssetBundleManifest");
}

}  // namespace
}  // namespace skyramp::testing
