#include "platform/save_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>

#include "platform/log.h"

namespace skyramp {

namespace {

template <typename T>
const T* find_as(const std::map<std::string, StoreValue, std::less<>>& values, std::string_view key) {
    const auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

std::int32_t SaveStore::get_int(std::string_view key, std::int32_t fallback) const {
    const auto* value = find_as<std::int32_t>(values_, key);
    return value ? *value : fallback;
}

std::string SaveStore::get_text(std::string_view key, std::string_view fallback) const {
    const auto* value = find_as<std::string>(values_, key);
    return value ? *value : std::string(fallback);
}

bool SaveStore::has_key(std::string_view key) const {
    return values_.contains(key);
}

void SaveStore::set_int(std::string_view key, std::int32_t value) {
    set(key, value);
}

void SaveStore::set_text(std::string_view key, std::string_view value) {
    set(key, std::string(value));
}

void SaveStore::set(std::string_view key, StoreValue value) {
    // The memory copy is updated first so that a failed write still serves this run.
    const auto [entry, inserted] = values_.insert_or_assign(std::string(key), std::move(value));
    persist(entry->first, entry->second);
}

namespace {

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// WAL with synchronous=NORMAL: when a write returns, its commit is in the WAL file (in the OS cache), so it
// survives the process being killed at any point, and WAL never leaves a torn file. Only a power cut can
// roll back the last commits, still without corruption. synchronous=FULL adds an fsync to every write:
// measured about 26 µs a write for NORMAL against 150 µs for FULL on a dev machine's disk
// (bench/save_store_bench.cpp), and an fsync on slow phone flash takes milliseconds on the main thread.
constexpr const char* kSetupSql =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=NORMAL;"
    "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;";
constexpr const char* kLoadSql = "SELECT key, value FROM entries";
constexpr const char* kUpsertSql =
    "INSERT INTO entries (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";
// Long enough to ride out another instance's commit, short enough not to stall a frame for long.
constexpr int kBusyTimeoutMs = 250;
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

struct OpenFailure {
    int code = SQLITE_OK;
    std::string reason;
    // Only what SQLite itself calls damaged is moved aside: a healthy file that is merely locked or out
    // of reach this run must never be set aside.
    [[nodiscard]] bool damaged() const { return code == SQLITE_NOTADB || code == SQLITE_CORRUPT; }
};

OpenFailure failure_of(sqlite3* db) {
    return {sqlite3_errcode(db), sqlite3_errmsg(db)};
}

std::string column_text(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column))) : "";
}

std::optional<StoreValue> column_value(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_TEXT:
            return column_text(statement, column);
        case SQLITE_INTEGER: {
            const sqlite3_int64 number = sqlite3_column_int64(statement, column);
            if (number < std::numeric_limits<std::int32_t>::min() ||
                number > std::numeric_limits<std::int32_t>::max())
                return std::nullopt;
            return static_cast<std::int32_t>(number);
        }
        default:
            return std::nullopt;
    }
}

int bind_value(sqlite3_stmt* statement, int index, const StoreValue& value) {
    if (const auto* number = std::get_if<std::int32_t>(&value))
        return sqlite3_bind_int(statement, index, *number);
    const auto& text = std::get<std::string>(value);
    return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

class SqliteSaveStore final : public SaveStore {
public:
    /// Opens `path` and loads every entry; on failure returns null and fills `failure`.
    static std::unique_ptr<SqliteSaveStore> open(const std::string& path, OpenFailure& failure) {
        auto store = std::unique_ptr<SqliteSaveStore>(new SqliteSaveStore(path));
        if (auto problem = store->connect()) {
            // Closing would checkpoint the WAL into a damaged file and delete it; leave both as found.
            sqlite3_db_config(store->db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            failure = std::move(*problem);
            return nullptr;
        }
        return store;
    }

protected:
    bool persist(const std::string& key, const StoreValue& value) override {
        sqlite3_stmt* upsert = upsert_.get();
        const bool written = sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()),
                                               SQLITE_STATIC) == SQLITE_OK &&
                             bind_value(upsert, 2, value) == SQLITE_OK && sqlite3_step(upsert) == SQLITE_DONE;
        if (!written) {
            log::error("save store " + path_ + ": could not write '" + key + "' (" +
                       sqlite3_errmsg(db_.get()) + "); the value is kept for this run only");
        }
        sqlite3_reset(upsert);
        return written;
    }

private:
    explicit SqliteSaveStore(std::string path) : path_(std::move(path)) {}

    std::optional<OpenFailure> connect() {
        sqlite3* db = nullptr;
        const int result =
            sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        db_.reset(db);
        if (result != SQLITE_OK) return failure_of(db);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        if (auto problem = check_integrity()) return problem;
        if (sqlite3_exec(db, kSetupSql, nullptr, nullptr, nullptr) != SQLITE_OK) return failure_of(db);
        if (auto problem = load_entries()) return problem;
        upsert_ = prepare(kUpsertSql, SQLITE_PREPARE_PERSISTENT);
        if (!upsert_) return failure_of(db);
        return std::nullopt;
    }

    std::optional<OpenFailure> check_integrity() {
        const Statement check = prepare("PRAGMA quick_check");
        if (!check || sqlite3_step(check.get()) != SQLITE_ROW) return failure_of(db_.get());
        std::string verdict = column_text(check.get(), 0);
        if (verdict == "ok") return std::nullopt;
        std::replace(verdict.begin(), verdict.end(), '\n', ' ');  // the log takes one line per failure
        return OpenFailure{SQLITE_CORRUPT, "integrity check: " + verdict};
    }

    std::optional<OpenFailure> load_entries() {
        const Statement load = prepare(kLoadSql);
        if (!load) return failure_of(db_.get());
        int result = SQLITE_ROW;
        while ((result = sqlite3_step(load.get())) == SQLITE_ROW) {
            std::string key = column_text(load.get(), 0);
            if (auto value = column_value(load.get(), 1)) {
                values_.emplace(std::move(key), std::move(*value));
            } else {
                log::error("save store " + path_ + ": ignored entry '" + key +
                           "', which is neither a 32-bit integer nor a text");
            }
        }
        if (result != SQLITE_DONE) return failure_of(db_.get());
        return std::nullopt;
    }

    Statement prepare(const char* sql, unsigned flags = 0) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v3(db_.get(), sql, -1, flags, &statement, nullptr);
        return Statement(statement);
    }

    std::string path_;
    Database db_;
    Statement upsert_;  // declared after db_: finalized before the database closes
};

std::string local_timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool rename_if_present(const std::string& from, const std::string& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    return !error || error == std::errc::no_such_file_or_directory;
}

// The companions go with the file: a stale WAL left beside a fresh database would be replayed into it.
bool move_aside(const std::string& path, const std::string& reason) {
    const std::string aside = path + ".damaged-" + local_timestamp();
    bool moved = true;
    for (const char* suffix : kCompanionSuffixes) {
        moved = moved && rename_if_present(path + suffix, aside + suffix);
    }
    std::error_code error;
    if (moved) std::filesystem::rename(path, aside, error);
    if (!moved || error) {
        log::error("save store " + path + " is damaged (" + reason + ") and could not be moved aside");
        return false;
    }
    log::error("save store " + path + " is damaged (" + reason + "); moved it to " + aside +
               " and started a fresh one");
    return true;
}

}  // namespace

std::unique_ptr<SaveStore> open_sqlite_store(const std::string& path) {
    OpenFailure failure;
    if (auto store = SqliteSaveStore::open(path, failure)) return store;
    if (failure.damaged() && move_aside(path, failure.reason)) {
        if (auto store = SqliteSaveStore::open(path, failure)) return store;
    }
    log::error("cannot open save store " + path + " (" + failure.reason +
               "); progress is kept in memory for this run only");
    return std::make_unique<MemorySaveStore>();
}

}  // namespace skyramp
