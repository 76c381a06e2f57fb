/*
 * Exercises the save store mostly through real database files in a scratch folder, and runs the
 * rules both backends share against the in-memory store as well. Most tests write through one
 * store, destroy it, open a second one on the same path and compare entries, so that the second
 * can only have learned its values from disk. The fixture also captures log lines, because the
 * number and text of error lines are part of what is tested. A store has to be closed before its
 * file is altered or reopened, which the tests do by scope, by reset or by using a temporary.
 */
#include "platform/store/save_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <regex>

#include "platform/store/log.h"

namespace skyramp {
namespace {

namespace fs = std::filesystem;
using Entries = std::map<std::string, StoreValue, std::less<>>;

fs::path scratch_root() {
    const char* root = std::getenv("SKYRAMP_TEST_TMP");
    return root ? fs::path(root) : fs::temp_directory_path() / "skyramp-tests";
}

// A file that does not exist reads as an empty string; the damage test relies on this when a store
// has no "-wal" file beside it.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

// Writes a valid store holding enough entries to fill several database pages.
void write_full_store(const std::string& path) {
    // The store is closed when this function returns, so callers can cut or overwrite the file
    // straight away. The values alone take 200 * 100 = 20000 bytes, more than four pages of 4096.
    auto store = open_sqlite_store(path);
    for (int i = 0; i < 200; ++i) store->set_text("Key" + std::to_string(i), std::string(100, 'x'));
}

// Each test gets its own folder and sees every log line written while it runs.
class SaveStoreFile : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        // Names of parameterized tests contain slashes, which would otherwise turn into nested
        // folders.
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = scratch_root() / "save_store" / name;
        // A run that died before TearDown may have left files here, and an old database would
        // change what the test finds.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "progress.db").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    [[nodiscard]] std::vector<std::string> error_lines() const {
        std::vector<std::string> errors;
        for (const auto& line : capture_->lines) {
            // Lines of other levels are left out, so a store may log them without upsetting the
            // counts.
            if (line.level == LogLevel::error) errors.push_back(line.text);
        }
        return errors;
    }

    // Files in the test folder whose name starts with `prefix`, other than the store file itself.
    [[nodiscard]] std::vector<fs::path> files_beside_store(const std::string& prefix) const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(prefix) && entry.path() != fs::path(path_)) found.push_back(entry.path());
        }
        // Directory order is unspecified. After sorting, a name comes before the same name with
        // "-wal" appended, so the first element is the database file itself.
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path dir_;
    std::string path_;
    std::shared_ptr<CaptureSink> capture_ = std::make_shared<CaptureSink>();
    // Initialised from capture_, so it must stay declared after it. Both exist before SetUp runs,
    // which is why even the first open in a test is captured.
    std::shared_ptr<void> attached_ = log::attach(capture_);
};

// [SaveStore] rules shared by both backends.

enum class Backend { memory, sqlite };

class SaveStoreEntries : public SaveStoreFile, public ::testing::WithParamInterface<Backend> {
protected:
    // The memory backend ignores path_, so tests using this helper can check only rules that hold
    // without a file.
    std::unique_ptr<SaveStore> open() {
        if (GetParam() == Backend::memory) return std::make_unique<MemorySaveStore>();
        return open_sqlite_store(path_);
    }
};

// Passing a fallback must not store it: after both reads the key is still absent and the entries
// are empty.
TEST_P(SaveStoreEntries, AbsentKeyReadsFallbackAndCreatesNothing) {
    auto store = open();
    EXPECT_EQ(store->get_int("Coins", 7), 7);
    EXPECT_EQ(store->get_text("totalCar", "none"), "none");
    EXPECT_FALSE(store->has_key("Coins"));
    EXPECT_TRUE(store->entries().empty());
    EXPECT_TRUE(error_lines().empty());
}

// A key holds one value of one kind. Reading it as the other kind gives the fallback, with no
// conversion: the text "12" does not read as the integer 12. Writing the other kind replaces the
// value instead of adding a second entry.
TEST_P(SaveStoreEntries, IntegerAndTextKindsStaySeparate) {
    auto store = open();
    store->set_int("Level", 5);
    EXPECT_EQ(store->get_int("Level", -1), 5);
    EXPECT_EQ(store->get_text("Level", "fallback"), "fallback");

    store->set_text("Level", "12");
    EXPECT_EQ(store->get_int("Level", -1), -1);
    EXPECT_EQ(store->get_text("Level"), "12");
    EXPECT_TRUE(store->has_key("Level"));
    EXPECT_EQ(store->entries(), (Entries{{"Level", std::string("12")}}));
}

INSTANTIATE_TEST_SUITE_P(Backends, SaveStoreEntries, ::testing::Values(Backend::memory, Backend::sqlite),
                         [](const auto& info) {
                             return info.param == Backend::memory ? "memory" : "sqlite";
                         });

// [SaveStore][SQLite] persistence.

using SqliteStore = SaveStoreFile;

TEST_F(SqliteStore, ValuesAndKindsSurviveReopening) {
    // Covers values that a careless round trip would change: both ends of the 32-bit range, empty
    // text and non-ASCII characters. "Nul" passes its length of 3 because construction from a
    // plain literal would stop at the zero byte and keep only "a".
    const Entries written{
        {"Coins", std::numeric_limits<std::int32_t>::max()},
        {"coins", 5},  // keys are case-sensitive
        {"Debt", std::numeric_limits<std::int32_t>::min()},
        {"Digits", std::string("033")},  // a text of digits must not come back as a number
        {"Empty", std::string()},
        {"Flip", std::string("one")},  // written as an integer first
        {"Nul", std::string("a\0b", 3)},
        {"Quoted", std::string("it's ü €")},
    };
    {
        auto store = open_sqlite_store(path_);
        store->set_int("Flip", 1);
        for (const auto& [key, value] : written) {
            if (const auto* number = std::get_if<std::int32_t>(&value))
                store->set_int(key, *number);
            else
                store->set_text(key, std::get<std::string>(value));
        }
    }
    auto reopened = open_sqlite_store(path_);
    EXPECT_EQ(reopened->entries(), written);
    EXPECT_TRUE(error_lines().empty());
}

// The child never closes its store, so the values found afterwards must have reached the file by
// the time each set call returned.
TEST_F(SqliteStore, WriteSurvivesSigkillRightAfterItReturns) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = open_sqlite_store(path_);
        for (int coins = 1; coins <= 100; ++coins) store->set_int("Coins", coins);
        store->set_text("totalCar", "033");
        const char done = '1';
        // Sent only after the last write has returned; this is what allows the parent to kill at
        // once without racing the writes.
        [[maybe_unused]] auto written = write(ready[1], &done, 1);
        for (;;) pause();  // killed here, never leaves by itself
    }
    // Without this the parent would hold a write end itself, and the read below would block
    // forever if the child died early instead of returning 0.
    close(ready[1]);
    char done = 0;
    const auto got = read(ready[0], &done, 1);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(ready[0]);
    // Checked only after the child has been killed and reaped, so a failure here leaves no process
    // behind.
    ASSERT_EQ(got, 1) << "the writing process ended before it signalled";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    auto store = open_sqlite_store(path_);
    EXPECT_EQ(store->get_int("Coins"), 100);
    EXPECT_EQ(store->get_text("totalCar"), "033");
    EXPECT_TRUE(error_lines().empty()) << "a killed writer must not look like a damaged file";
}

TEST_F(SqliteStore, RowsOfOtherKindsAreIgnoredWithAnErrorLine) {
    // The temporary store is destroyed at the end of this statement, so its connection is gone
    // before the raw one adds rows.
    open_sqlite_store(path_)->set_int("Coins", 3);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(
        sqlite3_exec(db,
                     "INSERT INTO entries VALUES ('Real', 1.5), ('Blob', x'00ff'), ('Wide', 4294967296), "
                     "('Null', NULL)",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    auto store = open_sqlite_store(path_);
    // 4294967296 is 2^32, an integer too wide for 32 bits; it must be dropped and not cut down to
    // 0. The valid row beside the four bad ones still loads.
    EXPECT_EQ(store->entries(), (Entries{{"Coins", 3}}));
    const auto errors = error_lines();
    ASSERT_EQ(errors.size(), 4u);
    for (const char* key : {"'Real'", "'Blob'", "'Wide'", "'Null'"}) {
        EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                                [&](const std::string& line) { return line.find(key) != std::string::npos; }),
                  1)
            << key;
    }
}

TEST_F(SqliteStore, FailedWriteIsLoggedAndServedFromMemoryThisRun) {
    auto store = open_sqlite_store(path_);
    store->set_int("Coins", 10);

    // A file size limit of zero makes every write to the store's files fail as a full disk does.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, whose default action ends the process. With the
    // signal ignored, the write call returns an error that the store can handle.
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again without privileges.
    full.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    store->set_int("Coins", 20);
    // Restored before any check, since a failing check prints, and that output may itself go to a
    // file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);

    const auto errors = error_lines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'Coins'"), std::string::npos) << errors[0];
    EXPECT_EQ(store->get_int("Coins"), 20);

    store->set_int("Level", 2);  // once space is back, writes land again
    // Closes the store so that the next line reads "Level" from the file and not from this run's
    // memory.
    store.reset();
    EXPECT_EQ(open_sqlite_store(path_)->get_int("Level"), 2);
}

// [SaveStore][SQLite] damaged and unusable files.

struct Damage {
    // Also becomes the suffix of the test's name, so it must be unique in the table and valid in a
    // test name.
    const char* name;
    // Runs in an empty folder, so each entry has to create the store file itself before damaging
    // it.
    std::function<void(const std::string& path)> apply;
    bool every_row_reads = false;  // the damage leaves every row of write_full_store readable
};

// Found by argument-dependent lookup, so it must stay in the namespace of Damage; without it
// GoogleTest would print the struct's raw bytes.
void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

class DamagedStore : public SaveStoreFile, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedStore, IsMovedAsideWithOneErrorLineAndStartsFresh) {
    GetParam().apply(path_);
    // Both files are read before the open, because the open moves them away; the copies set aside
    // must match these bytes exactly.
    const std::string damaged_bytes = read_file(path_);
    const std::string damaged_wal = read_file(path_ + "-wal");

    auto store = open_sqlite_store(path_);

    const auto errors = error_lines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path_), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].find('\n'), std::string::npos) << "one line: " << errors[0];
    const auto aside = files_beside_store("progress.db.damaged-");
    ASSERT_FALSE(aside.empty());
    // The whole name must match, so a "-wal" file in first place would fail here. The digits are a
    // group of eight and a group of six, as in progress.db.damaged-00000000-000000.
    EXPECT_TRUE(
        std::regex_match(aside[0].filename().string(), std::regex(R"(progress\.db\.damaged-\d{8}-\d{6})")))
        << aside[0];
    EXPECT_EQ(read_file(aside[0]), damaged_bytes);
    if (!damaged_wal.empty()) {
        EXPECT_EQ(read_file(aside[0].string() + "-wal"), damaged_wal);
    }

    // The rows a plain read still returns are carried over, each with the value it was written with.
    Entries carried = store->entries();
    for (const auto& [key, value] : carried) EXPECT_EQ(value, StoreValue(std::string(100, 'x'))) << key;
    if (GetParam().every_row_reads) {
        EXPECT_EQ(carried.size(), 200u);
    }
    store->set_int("Coins", 400);
    carried["Coins"] = 400;
    store.reset();
    // Compares with the carried rows plus "Coins", proving that the rescued rows were written to
    // the fresh file and not just held in memory.
    EXPECT_EQ(open_sqlite_store(path_)->entries(), carried);
    EXPECT_EQ(error_lines().size(), 1u) << "the fresh store must open cleanly";
}

const Damage kDamages[] = {
    {"garbage",
     [](const std::string& path) {
         std::string junk(8192, '\0');
         // Since 251 is prime, the bytes run through all values from 0 to 250 before repeating: 0,
         // 131, 11 and so on. The file therefore does not begin with the SQLite header text.
         for (size_t i = 0; i < junk.size(); ++i) junk[i] = char(i * 131 % 251);
         write_file(path, junk);
         write_file(path + "-wal", "left over from an older run");
     }},
    {"truncated",
     [](const std::string& path) {
         write_full_store(path);
         // The first page survives, but later pages that the database refers to are gone.
         fs::resize_file(path, fs::file_size(path) / 2);
     }},
    {"cut_inside_first_page",
     [](const std::string& path) {
         write_full_store(path);
         // Keeps the 100-byte database header but not the rest of the first page.
         fs::resize_file(path, 1000);
     }},
    {"page_overwritten",
     [](const std::string& path) {
         write_full_store(path);
         std::string bytes = read_file(path);
         // With pages of 4096 bytes this is exactly the second page; the header in the first stays
         // intact.
         std::fill(bytes.begin() + 4096, bytes.begin() + 8192, '\x5a');
         write_file(path, bytes);
     }},
    {"freelist_count_wrong",  // every row still reads; only the integrity check sees it
     [](const std::string& path) {
         write_full_store(path);
         std::string bytes = read_file(path);
         // Offset 39 is the lowest of the four bytes, so with the upper three at zero the header
         // claims three free pages.
         bytes[39] = 3;  // the header's count of free pages, a big-endian integer at offset 36
         write_file(path, bytes);
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedStore, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStore, UnusableFolderFallsBackToMemory) {
    // A plain file where a folder is needed makes the path impossible to open for any user,
    // whereas permission bits would not stop root.
    write_file(dir_ / "not_a_folder", "");
    const std::string path = (dir_ / "not_a_folder" / "progress.db").string();

    auto store = open_sqlite_store(path);

    const auto errors = error_lines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
    store->set_int("Coins", 5);
    EXPECT_EQ(store->get_int("Coins"), 5);
    EXPECT_EQ(error_lines().size(), 1u) << "a memory store writes without complaint";
    // The empty prefix matches every name, so this shows that nothing was created or moved aside
    // next to the blocking file.
    EXPECT_EQ(files_beside_store(""), std::vector<fs::path>{dir_ / "not_a_folder"});
}

}  // namespace
}  // namespace skyramp
