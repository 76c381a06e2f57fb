// The store under faults: failing writes, a read-only file, a lock held elsewhere, damage found while the
// game runs, a file-size limit. Each run of the game is a child process, so every restart reads the file
// as a new process would, and a run can be killed in the middle.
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
#include <optional>

#include "platform/core/engine.h"
#include "platform/store/log.h"
#include "platform/store/save_store.h"
#include "tests/support/sqlite_fault_vfs.h"

namespace skyramp {
namespace {

namespace fs = std::filesystem;
using Entries = std::map<std::string, StoreValue, std::less<>>;
using testing::SqliteCall;
using testing::SqliteFaultVfs;

fs::path scratch_root() {
    const char* root = std::getenv("SKYRAMP_TEST_TMP");
    return root ? fs::path(root) : fs::temp_directory_path() / "skyramp-tests";
}

std::string describe(const Entries& entries) {
    std::string text = "{";
    for (const auto& [key, value] : entries) {
        text += " " + key + "=";
        if (const auto* number = std::get_if<std::int32_t>(&value))
            text += std::to_string(*number);
        else
            text += "\"" + std::get<std::string>(value) + "\"";
    }
    return text + " }";
}

// One run of the game in a child process: its log, its store, and what it found wrong.
class GameRun {
public:
    void expect(bool ok, const std::string& what) {
        if (!ok) problems_ += what + "\n";
    }
    void expect_entries(const Entries& expected) {
        expect(store->entries() == expected,
               "entries " + describe(store->entries()) + ", expected " + describe(expected));
    }
    void expect_error_lines(size_t count) {
        const auto lines = errors();
        std::string all;
        for (const auto& line : lines) all += "\n  " + line;
        expect(lines.size() == count,
               std::to_string(lines.size()) + " error lines, expected " + std::to_string(count) + ":" + all);
    }
    [[nodiscard]] std::vector<std::string> errors() const {
        std::vector<std::string> lines;
        for (const auto& line : capture_->lines)
            if (line.level == LogLevel::error) lines.push_back(line.text);
        return lines;
    }
    [[nodiscard]] const std::string& problems() const { return problems_; }

    std::optional<SqliteFaultVfs> vfs;  // before the store: it must outlive the store's connection
    std::unique_ptr<SaveStore> store;

private:
    std::shared_ptr<CaptureSink> capture_ = std::make_shared<CaptureSink>();
    std::shared_ptr<void> attached_ = log::attach(capture_);
    std::string problems_;
};

void write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const auto n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n = 0; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

enum class Ending { normal, killed };

// Runs `body` as one run of the game in a child process and returns its report: "ok" when everything it
// checked held. A killed run reports, then waits with its store open until SIGKILL ends it.
std::string run_game(const std::function<void(GameRun&)>& body, Ending ending = Ending::normal) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return "no pipe";
    const pid_t child = fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        close(pipe_ends[0]);
        std::signal(SIGXFSZ, SIG_DFL);  // as a freshly started game finds it
        {
            GameRun run;
            body(run);
            const std::string report = run.problems().empty() ? "ok" : run.problems();
            write_all(pipe_ends[1], report);
            if (ending == Ending::killed) {
                close(pipe_ends[1]);
                for (;;) pause();
            }
        }
        close(pipe_ends[1]);
        _exit(0);
    }
    close(pipe_ends[1]);
    std::string report = read_all(pipe_ends[0]);
    close(pipe_ends[0]);
    if (ending == Ending::killed) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const bool ended_as_planned = ending == Ending::killed
                                      ? WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL
                                      : WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ended_as_planned) {
        report += WIFSIGNALED(status) ? " [run ended by signal " + std::to_string(WTERMSIG(status)) + "]"
                                      : " [run exited with " + std::to_string(WEXITSTATUS(status)) + "]";
    }
    return report;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class StoreFaults : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = scratch_root() / "save_store_faults" / name;
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "progress.db").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A first run that saves `entries` and ends normally.
    void save_first(const Entries& entries) {
        ASSERT_EQ(run_game([&](GameRun& run) {
                      run.store = open_sqlite_store(path_);
                      for (const auto& [key, value] : entries) {
                          if (const auto* number = std::get_if<std::int32_t>(&value))
                              run.store->set_int(key, *number);
                          else
                              run.store->set_text(key, std::get<std::string>(value));
                      }
                      run.expect_error_lines(0);
                  }),
                  "ok");
    }

    // A later run with no fault: it must find exactly `expected`, without an error line.
    void expect_restart_finds(const Entries& expected) {
        EXPECT_EQ(run_game([&](GameRun& run) {
                      run.store = open_sqlite_store(path_);
                      run.expect_error_lines(0);
                      run.expect_entries(expected);
                  }),
                  "ok");
    }

    [[nodiscard]] size_t files_moved_aside() const {
        return static_cast<size_t>(
            std::count_if(fs::directory_iterator(dir_), fs::directory_iterator(), [](const auto& e) {
                const std::string name = e.path().filename().string();
                return contains(name, ".damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm");
            }));
    }

    fs::path dir_;
    std::string path_;
};

// [Failed writes] the value is read back at once; one line when writes start failing and one when they
// work again; pending values go out with the next write that succeeds or the retry every 5 s of game
// time; a restart finds the last values written successfully.

enum class WriteFault { disk_full, write_error, busy_lock };
enum class Recovery { retry_timer, next_write, killed_while_failing };

void set_fault(SqliteFaultVfs& vfs, WriteFault fault) {
    switch (fault) {
        case WriteFault::disk_full:
            vfs.set_disk_full(true);
            break;
        case WriteFault::write_error:
            vfs.set_io_error(SqliteCall::write, true);
            break;
        case WriteFault::busy_lock:
            vfs.set_busy(true);
            break;
    }
}

class FailedWrites : public StoreFaults,
                     public ::testing::WithParamInterface<std::tuple<WriteFault, Recovery>> {};

TEST_P(FailedWrites, AreServedFromMemoryAndWrittenOnceTheStoreCanBeWrittenAgain) {
    const auto [fault, recovery] = GetParam();
    const Entries before{{"Coins", 10}, {"totalCar", std::string("0")}};
    const Entries during{{"Coins", 20}, {"LevelsUnlockedEasy", 3}, {"totalCar", std::string("03")}};
    save_first(before);

    const auto run_with_fault = [&](GameRun& run) {
        run.vfs.emplace();
        run.store = open_sqlite_store(path_);
        run.store->update(0);
        set_fault(*run.vfs, fault);
        const auto slept_before = run.vfs->slept_us();
        run.store->set_int("Coins", 20);
        if (fault == WriteFault::busy_lock) {
            const auto waited = run.vfs->slept_us() - slept_before;
            run.expect(waited >= 1'000'000 && waited < 1'100'000,
                       "waited " + std::to_string(waited) + " µs for the lock, expected 1 s");
        }
        run.store->set_int("LevelsUnlockedEasy", 3);
        run.store->set_text("totalCar", "03");
        run.expect_entries(during);
        run.expect_error_lines(1);
        const auto lines = run.errors();
        run.expect(!lines.empty() && contains(lines[0], path_) && contains(lines[0], "'Coins'"),
                   "the failure line names the file and the key");

        const int failures = run.vfs->failures();
        run.store->update(4.9);
        run.expect(run.vfs->failures() == failures, "retried before 5 s of game time");
        run.store->update(5.0);
        run.expect(run.vfs->failures() > failures, "no retry after 5 s of game time");
        run.expect_error_lines(1);  // still failing: no second line

        if (recovery == Recovery::killed_while_failing) return;
        run.vfs->heal();
        if (recovery == Recovery::retry_timer) {
            run.store->update(9.9);
            run.expect_error_lines(1);
            run.store->update(10.0);
        } else {
            run.store->set_int("Coins", 20);
        }
        run.expect_error_lines(2);
        const auto after = run.errors();
        run.expect(after.size() == 2 && contains(after[1], "writes succeed again"),
                   "a line says writes succeed again");
        run.store->set_int("Coins", 20);
        run.expect_error_lines(2);
    };
    const Ending ending = recovery == Recovery::killed_while_failing ? Ending::killed : Ending::normal;
    EXPECT_EQ(run_game(run_with_fault, ending), "ok");

    expect_restart_finds(recovery == Recovery::killed_while_failing ? before : during);
    EXPECT_EQ(files_moved_aside(), 0u);
}

std::string fault_case_name(const ::testing::TestParamInfo<std::tuple<WriteFault, Recovery>>& info) {
    static const char* const faults[] = {"disk_full", "write_error", "busy_lock"};
    static const char* const recoveries[] = {"retry_timer", "next_write", "killed_while_failing"};
    return std::string(faults[static_cast<int>(std::get<0>(info.param))]) + "_" +
           recoveries[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedWrites,
                         ::testing::Combine(::testing::Values(WriteFault::disk_full, WriteFault::write_error,
                                                              WriteFault::busy_lock),
                                            ::testing::Values(Recovery::retry_timer, Recovery::next_write,
                                                              Recovery::killed_while_failing)),
                         fault_case_name);

// [Retry] the running engine gives the store its game time each frame: pending values go out every 5 s of
// game time, frame by frame as a run plays.
TEST_F(StoreFaults, EngineRetriesPendingValuesEveryFiveSecondsOfGameTime) {
    save_first({{"Coins", 10}});

    EXPECT_EQ(run_game([&](GameRun& run) {
                  run.vfs.emplace();
                  Engine engine(open_sqlite_store(path_));
                  run.vfs->set_disk_full(true);
                  engine.store().set_int("Coins", 20);
                  const auto run_until = [&](double game_time) {
                      while (engine.time().game_time() < game_time - 1e-9) engine.frame(0.02);
                  };
                  const int failures = run.vfs->failures();
                  run_until(4.98);
                  run.expect(run.vfs->failures() == failures, "retried before 5 s of game time");
                  run_until(5.0);
                  run.expect(run.vfs->failures() > failures, "no retry at 5 s of game time");
                  run.vfs->heal();
                  run_until(9.98);
                  run.expect_error_lines(1);
                  run_until(10.0);
                  run.expect_error_lines(2);
              }),
              "ok");

    expect_restart_finds({{"Coins", 20}});
}

// [Read-only] a file that opens read-only (a read-only data folder): the saved values, played on from
// memory, one error line, and the file untouched for the next run.
TEST_F(StoreFaults, ReadOnlyFileIsPlayedFromMemoryOnTopOfItsSavedValues) {
    const Entries before{{"Coins", 10}, {"LevelsUnlockedEasy", 4}, {"totalCar", std::string("03")}};
    save_first(before);

    EXPECT_EQ(run_game([&](GameRun& run) {
                  run.vfs.emplace();
                  run.vfs->set_read_only(true);
                  run.store = open_sqlite_store(path_);
                  run.expect_entries(before);
                  run.expect_error_lines(1);
                  const auto lines = run.errors();
                  run.expect(
                      !lines.empty() && contains(lines[0], path_) && contains(lines[0], "cannot be written"),
                      "the line names the file and that it cannot be written");
                  run.store->set_int("Coins", 400);
                  run.store->update(10);
                  run.expect(run.store->get_int("Coins") == 400, "the new balance is read back");
                  run.expect_error_lines(1);
              }),
              "ok");

    expect_restart_finds(before);
    EXPECT_EQ(files_moved_aside(), 0u);
}

// [I/O errors] an error in any one kind of call while the store opens: never a file moved aside, never a
// saved value lost; the run either has the saved values or says in one line that it cannot.
class OpenWithIoError : public StoreFaults, public ::testing::WithParamInterface<SqliteCall> {};

TEST_P(OpenWithIoError, NeverLosesOrMovesAsideTheSavedFile) {
    const Entries before{{"Coins", 10}, {"totalCar", std::string("0")}};
    save_first(before);

    EXPECT_EQ(run_game([&](GameRun& run) {
                  run.vfs.emplace();
                  run.vfs->set_io_error(GetParam(), true);
                  run.store = open_sqlite_store(path_);
                  const bool opened = run.errors().empty();
                  if (opened) run.expect_entries(before);
                  if (!opened) run.expect_error_lines(1);
                  run.store->set_int("Coins", 30);
                  run.expect(run.store->get_int("Coins") == 30, "the new balance is read back");
              }),
              "ok");

    EXPECT_EQ(files_moved_aside(), 0u);
    // A call the open did not make may have failed the later write instead; either way nothing saved is lost.
    EXPECT_EQ(run_game([&](GameRun& run) {
                  run.store = open_sqlite_store(path_);
                  run.expect_error_lines(0);
                  const auto coins = run.store->get_int("Coins");
                  run.expect(coins == 10 || coins == 30, "Coins " + std::to_string(coins));
                  run.expect(run.store->get_text("totalCar") == "0", "totalCar lost");
              }),
              "ok");
}

std::string call_name(const ::testing::TestParamInfo<SqliteCall>& info) {
    static const char* const names[] = {"open", "read",      "write", "truncate",
                                        "sync", "file_size", "lock",  "shm_map"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Calls, OpenWithIoError,
                         ::testing::Values(SqliteCall::open, SqliteCall::read, SqliteCall::write,
                                           SqliteCall::truncate, SqliteCall::sync, SqliteCall::file_size,
                                           SqliteCall::lock, SqliteCall::shm_map),
                         call_name);

// [Damage during the run] a page of the file goes bad under the running game (another program wrote into
// it; the game sees it once its cached pages are stale): every value of the run goes to a fresh file.
void overwrite_page(const std::string& path, int page) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(std::streamoff(page - 1) * 4096);
    const std::string junk(4096, '\x5a');
    file.write(junk.data(), std::streamsize(junk.size()));
}

// Another connection's commit: the running store must read its pages again.
void commit_elsewhere(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

TEST_F(StoreFaults, DamageFoundDuringTheRunKeepsEveryValueOfTheRun) {
    Entries saved;
    for (int i = 0; i < 200; ++i) saved.emplace("Key" + std::to_string(i), std::string(100, 'x'));
    save_first(saved);

    Entries of_the_run = saved;
    of_the_run["Coins"] = 77;
    of_the_run["totalCar"] = std::string("05");
    EXPECT_EQ(run_game([&](GameRun& run) {
                  run.store = open_sqlite_store(path_);
                  run.store->set_int("Coins", 77);
                  overwrite_page(path_, 2);  // the root of the entries table
                  commit_elsewhere(path_);
                  run.store->set_text("totalCar", "05");
                  run.expect_entries(of_the_run);
                  run.expect_error_lines(1);
                  const auto lines = run.errors();
                  run.expect(
                      !lines.empty() && contains(lines[0], "is damaged") && contains(lines[0], ".damaged-"),
                      "the line says where the damaged file went");
                  run.store->set_int("Coins", 78);
                  run.expect_error_lines(1);
              }),
              "ok");
    of_the_run["Coins"] = 78;

    EXPECT_EQ(files_moved_aside(), 1u);
    expect_restart_finds(of_the_run);
}

// [File-size limit] a write past the limit is a failed write, not the end of the game.
TEST_F(StoreFaults, FileSizeLimitFailsTheWriteInsteadOfKillingTheGame) {
    save_first({{"Coins", 10}});

    EXPECT_EQ(run_game([&](GameRun& run) {
                  run.store = open_sqlite_store(path_);
                  rlimit limit{};
                  getrlimit(RLIMIT_FSIZE, &limit);
                  limit.rlim_cur = 0;
                  setrlimit(RLIMIT_FSIZE, &limit);
                  run.store->set_int("Coins", 20);
                  run.expect(run.store->get_int("Coins") == 20, "the new balance is read back");
                  run.expect_error_lines(1);
              }),
              "ok");

    expect_restart_finds({{"Coins", 10}});
}

}  // namespace
}  // namespace skyramp
