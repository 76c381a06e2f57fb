// One settings-store write against the same upsert on a bare SQLite connection, and the cost of the
// synchronous mode the store did not choose.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/store/save_store.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder per run, on the disk that holds the temporary folder.
class ScratchFile {
public:
    // The process id keeps two runs at the same time apart, and the name keeps the benchmarks of
    // one run apart.
    explicit ScratchFile(const std::string& name)
        : dir_(fs::temp_directory_path() / ("skyramp-bench-" + std::to_string(getpid()) + "-" + name)) {
        // A folder left behind under the same name could hold a database whose entries table would
        // make CREATE TABLE fail.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~ScratchFile() { fs::remove_all(dir_); }
    [[nodiscard]] std::string path() const { return (dir_ / "progress.db").string(); }

private:
    fs::path dir_;
};

void BM_StoreSetInt(benchmark::State& state) {
    // Declared before the store, so it is destroyed after it and the folder goes only once the
    // store is gone.
    const ScratchFile file("store");
    const auto store = skyramp::open_sqlite_store(file.path());
    std::int32_t coins = 0;
    for (auto _ : state) store->set_int("Coins", ++coins);
}

void BM_BareUpsert(benchmark::State& state, const std::string& synchronous) {
    const ScratchFile file("bare-" + synchronous);
    sqlite3* db = nullptr;
    sqlite3_open(file.path().c_str(), &db);
    // Under WAL, NORMAL syncs the log at checkpoints and FULL also after each commit, which is the
    // cost the two captures compare.
    const std::string setup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=" + synchronous +
                              "; CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;";
    sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v3(db,
                       "INSERT INTO entries (key, value) VALUES (?1, ?2) "
                       "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                       -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    int coins = 0;
    for (auto _ : state) {
        // The literal outlives the statement, so SQLITE_STATIC spares a copy; 5 is its length in
        // bytes without the terminator.
        sqlite3_bind_text(upsert, 1, "Coins", 5, SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, ++coins);
        if (sqlite3_step(upsert) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
        // A stepped statement refuses new bindings until it is reset.
        sqlite3_reset(upsert);
    }
    // sqlite3_close refuses while a statement is still open, so the finalize comes first.
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}

constexpr int kRepetitions = 7;

}  // namespace

BENCHMARK(BM_StoreSetInt)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareUpsert, wal_normal, std::string("NORMAL"))
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareUpsert, wal_full, std::string("FULL"))
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
