#include "platform/store/save_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "platform/store/log.h"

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
using Entries = std::map<std::string, StoreValue, std::less<>>;

// WAL with synchronous=NORMAL: when a write returns, its commit is in the WAL file (in the OS cache), so it
// survives the process being killed at any point, and WAL never leaves a torn file. Only a power cut can
// roll back the last commits, still without corruption. synchronous=FULL adds an fsync to every write:
// measured about 26 µs a write for NORMAL against 150 µs for FULL on a dev machine's disk
// (bench/save_store_bench.cpp), and an fsync on slow phone flash takes milliseconds on the main thread.
constexpr const char* kJournalSql = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;";
constexpr const char* kTableSql =
    "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;";
constexpr const char* kLoadSql = "SELECT key, value FROM entries";
constexpr const char* kUpsertSql =
    "INSERT INTO entries (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";
// Another instance holding the lock gets a second to finish; past that the write counts as failed and is
// retried with the pending ones.
constexpr int kBusyTimeoutMs = 1000;
// Game seconds between retries of values that could not be written.
constexpr double kRetrySeconds = 5;
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

bool is_damage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

struct OpenFailure {
    int code = SQLITE_OK;
    std::string reason;
    Entries salvaged;  // rows a plain read of a damaged file still returned
    // Only what SQLite itself calls damaged is moved aside: a healthy file that is merely locked or out
    // of reach this run must never be set aside.
    [[nodiscard]] bool damaged() const { return is_damage(code); }
};

OpenFailure failure_of(sqlite3* db) {
    return {sqlite3_errcode(db), sqlite3_errmsg(db), {}};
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

Statement prepare(sqlite3* db, const char* sql, unsigned flags = 0) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v3(db, sql, -1, flags, &statement, nullptr);
    return Statement(statement);
}

// Runs one upsert; SQLITE_DONE when the row is written.
int upsert(sqlite3_stmt* statement, const std::string& key, const StoreValue& value) {
    int code = sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (code == SQLITE_OK) code = bind_value(statement, 2, value);
    if (code == SQLITE_OK) code = sqlite3_step(statement);
    sqlite3_reset(statement);
    return code;
}

// Reads every row of the entries table into `rows` until the end or the first error, whose code it returns
// (SQLITE_DONE at the end). The keys of rows that are neither a 32-bit integer nor a text go to `ignored`.
int read_rows(sqlite3* db, Entries& rows, std::vector<std::string>* ignored) {
    const Statement load = prepare(db, kLoadSql);
    if (!load) return sqlite3_errcode(db);
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(load.get())) == SQLITE_ROW) {
        std::string key = column_text(load.get(), 0);
        if (auto value = column_value(load.get(), 1)) {
            rows.emplace(std::move(key), std::move(*value));
        } else if (ignored) {
            ignored->push_back(std::move(key));
        }
    }
    return result;
}

// Writes `rows` as a whole new database at `path` in one transaction; false when any of it failed.
bool write_database(const std::string& path, const Entries& rows) {
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const Database db(raw);
    if (opened != SQLITE_OK) return false;
    if (sqlite3_exec(raw, kTableSql, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    if (sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    const Statement statement = prepare(raw, kUpsertSql);
    bool written = statement != nullptr;
    for (auto it = rows.begin(); written && it != rows.end(); ++it)
        written = upsert(statement.get(), it->first, it->second) == SQLITE_DONE;
    return written && sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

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

void remove_with_companions(const std::string& path) {
    std::error_code ignored;
    for (const char* suffix : kCompanionSuffixes) std::filesystem::remove(path + suffix, ignored);
    std::filesystem::remove(path, ignored);
}

// Renames the file and its companions to a timestamped name and returns that name. The companions go with
// the file: a stale WAL left beside a fresh database would be replayed into it.
std::optional<std::string> move_aside(const std::string& path) {
    const std::string aside = path + ".damaged-" + local_timestamp();
    bool moved = true;
    for (const char* suffix : kCompanionSuffixes) {
        moved = moved && rename_if_present(path + suffix, aside + suffix);
    }
    std::error_code error;
    if (moved) std::filesystem::rename(path, aside, error);
    if (!moved || error) return std::nullopt;
    return aside;
}

std::string uri_path(const std::string& path) {
    std::string escaped;
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(c));
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

int read_file_rows(const std::string& name, int flags, Entries& rows) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    const Database db(raw);
    if (opened != SQLITE_OK) return opened;
    return read_rows(raw, rows, nullptr);
}

// The values of a file this run cannot write, read without writing anything beside it. A read-only folder
// cannot hold the WAL's shared-memory file; a file without a pending WAL then reads as immutable.
std::optional<Entries> read_only_entries(const std::string& path) {
    Entries rows;
    if (read_file_rows(path, SQLITE_OPEN_READONLY, rows) == SQLITE_DONE) return rows;
    std::error_code error;
    const auto wal_size = std::filesystem::file_size(path + "-wal", error);
    if (!error && wal_size > 0) return std::nullopt;
    rows.clear();
    const std::string immutable = "file:" + uri_path(path) + "?immutable=1";
    if (read_file_rows(immutable, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, rows) == SQLITE_DONE) return rows;
    return std::nullopt;
}

class SqliteSaveStore final : public SaveStore {
public:
    /// Opens `path` and loads every entry; on failure returns null and fills `failure`.
    static std::unique_ptr<SqliteSaveStore> open(const std::string& path, OpenFailure& failure) {
        auto store = std::unique_ptr<SqliteSaveStore>(new SqliteSaveStore(path));
        if (auto problem = store->connect()) {
            failure = std::move(*problem);
            if (failure.damaged() && store->db_) read_rows(store->db_.get(), failure.salvaged, nullptr);
            store->close_as_found();
            return nullptr;
        }
        return store;
    }

    void update(double game_time) override {
        now_ = game_time;
        if (!pending_.empty() && game_time >= next_retry_) write_pending();
    }

protected:
    bool persist(const std::string& key, const StoreValue& value) override {
        if (pending_.empty()) {
            const int code = upsert(upsert_.get(), key, value);
            if (code == SQLITE_DONE) return true;
            pending_.insert(key);
            return failed(code, key);
        }
        pending_.insert(key);
        return write_pending();
    }

private:
    explicit SqliteSaveStore(std::string path) : path_(std::move(path)) {}

    std::optional<OpenFailure> connect() {
        sqlite3* db = nullptr;
        const int result =
            sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        db_.reset(db);
        if (result != SQLITE_OK) return failure_of(db);
        if (sqlite3_db_readonly(db, "main") == 1)
            return OpenFailure{SQLITE_READONLY, "the file is read-only", {}};
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        if (auto problem = check_integrity()) return problem;
        if (sqlite3_exec(db, kJournalSql, nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, kTableSql, nullptr, nullptr, nullptr) != SQLITE_OK)
            return failure_of(db);
        if (auto problem = load_entries()) return problem;
        upsert_ = prepare(db, kUpsertSql, SQLITE_PREPARE_PERSISTENT);
        if (!upsert_) return failure_of(db);
        return std::nullopt;
    }

    // Closing would checkpoint the WAL into a damaged file and delete it; leave both as found.
    void close_as_found() {
        upsert_.reset();
        if (db_) sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        db_.reset();
    }

    std::optional<OpenFailure> check_integrity() {
        const Statement check = prepare(db_.get(), "PRAGMA quick_check");
        if (!check || sqlite3_step(check.get()) != SQLITE_ROW) return failure_of(db_.get());
        std::string verdict = column_text(check.get(), 0);
        if (verdict == "ok") return std::nullopt;
        std::replace(verdict.begin(), verdict.end(), '\n', ' ');  // the log takes one line per failure
        return OpenFailure{SQLITE_CORRUPT, "integrity check: " + verdict, {}};
    }

    std::optional<OpenFailure> load_entries() {
        std::vector<std::string> ignored;
        const int result = read_rows(db_.get(), values_, &ignored);
        for (const auto& key : ignored) {
            log::error("save store " + path_ + ": ignored entry '" + key +
                       "', which is neither a 32-bit integer nor a text");
        }
        if (result != SQLITE_DONE) return failure_of(db_.get());
        return std::nullopt;
    }

    // One transaction with every value that could not be written yet.
    int write_pending_rows() {
        sqlite3* db = db_.get();
        int code = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (auto it = pending_.begin(); code == SQLITE_OK && it != pending_.end(); ++it) {
            code = upsert(upsert_.get(), *it, values_.find(*it)->second);
            if (code == SQLITE_DONE) code = SQLITE_OK;
        }
        if (code == SQLITE_OK) code = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) {
            error_ = sqlite3_errmsg(db);
            if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return code;
    }

    bool write_pending() {
        if (!db_) return rebuild(error_);
        const int code = write_pending_rows();
        if (code != SQLITE_OK) return failed(code, *pending_.begin(), false);
        log::error("save store " + path_ + ": writes succeed again; saved the values kept in memory (" +
                   std::to_string(pending_.size()) + ")");
        pending_.clear();
        failing_ = false;
        return true;
    }

    bool failed(int code, const std::string& key, bool fresh_message = true) {
        if (fresh_message) error_ = sqlite3_errmsg(db_.get());
        if (is_damage(code)) return rebuild(error_);
        next_retry_ = now_ + kRetrySeconds;
        if (!failing_) {
            failing_ = true;
            log::error("save store " + path_ + ": could not write '" + key + "' (" + error_ +
                       "); values are kept in memory and written again once the store can be written");
        }
        return false;
    }

    // The file went bad under the running game: every value of the run goes to a fresh file that replaces
    // it by a rename, so no moment leaves the path without a whole database.
    bool rebuild(const std::string& reason) {
        close_as_found();
        for (const auto& entry : values_) pending_.insert(entry.first);
        next_retry_ = now_ + kRetrySeconds;
        const std::string fresh = path_ + ".fresh";
        remove_with_companions(fresh);
        std::optional<std::string> aside;
        if (write_database(fresh, values_)) aside = move_aside(path_);
        std::error_code error;
        if (aside) std::filesystem::rename(fresh, path_, error);
        if (!aside || error || connect()) {
            close_as_found();
            remove_with_companions(fresh);
            if (!failing_)
                log::error("save store " + path_ + " is damaged (" + reason +
                           ") and could not be replaced; values are kept in memory and written again later");
            failing_ = true;
            return false;
        }
        log::error("save store " + path_ + " is damaged (" + reason + "); moved it to " + *aside +
                   " and wrote every value of this run (" + std::to_string(values_.size()) +
                   ") to a fresh one");
        pending_.clear();
        failing_ = false;
        return true;
    }

    std::string path_;
    Database db_;
    Statement upsert_;                            // declared after db_: finalized before the database closes
    std::set<std::string, std::less<>> pending_;  // keys whose value in memory is not in the file
    bool failing_ = false;                        // the failure line is out; the next success says so
    std::string error_;
    double now_ = 0;
    double next_retry_ = 0;
};

std::unique_ptr<SaveStore> open_damaged(const std::string& path, OpenFailure& failure) {
    const auto aside = move_aside(path);
    if (!aside) {
        log::error("save store " + path + " is damaged (" + failure.reason +
                   ") and could not be moved aside");
        return nullptr;
    }
    // The rows still readable go in before the store opens, so that they are loaded as any saved value is.
    if (!failure.salvaged.empty() && !write_database(path, failure.salvaged)) remove_with_companions(path);
    const std::string reason = failure.reason;
    auto store = SqliteSaveStore::open(path, failure);
    if (!store) return nullptr;
    log::error("save store " + path + " is damaged (" + reason + "); moved it to " + *aside +
               " and started a fresh one with the values it still held (" +
               std::to_string(store->entries().size()) + ")");
    return store;
}

}  // namespace

std::unique_ptr<SaveStore> open_sqlite_store(const std::string& path) {
    // A file-size limit must fail the write, not kill the game.
    std::signal(SIGXFSZ, SIG_IGN);
    OpenFailure failure;
    if (auto store = SqliteSaveStore::open(path, failure)) return store;
    if (failure.damaged()) {
        if (auto store = open_damaged(path, failure)) return store;
    } else if (std::filesystem::exists(path)) {
        if (auto saved = read_only_entries(path)) {
            log::error("save store " + path + " cannot be written (" + failure.reason +
                       "); the game plays from memory on top of its saved values (" +
                       std::to_string(saved->size()) + ")");
            return std::make_unique<MemorySaveStore>(std::move(*saved));
        }
    }
    log::error("cannot open save store " + path + " (" + failure.reason +
               "); progress is kept in memory for this run only");
    return std::make_unique<MemorySaveStore>();
}

}  // namespace skyramp
