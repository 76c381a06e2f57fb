#pragma once
// The persistent key-value store of 32-bit integers and texts that holds all player progress.
// Reads are served from memory; every write is its own durable transaction before it returns. A write that
// fails keeps its value in memory for the run and is written again with the next write that succeeds.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace skyramp {

using StoreValue = std::variant<std::int32_t, std::string>;

class SaveStore {
public:
    virtual ~SaveStore() = default;

    /// The integer under `key`, or `fallback` when the key is absent or holds a text. Never creates an entry.
    [[nodiscard]] std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const;
    /// The text under `key`, or `fallback` when the key is absent or holds an integer.
    [[nodiscard]] std::string get_text(std::string_view key, std::string_view fallback = "") const;
    /// Whether an entry of either kind exists under `key`.
    [[nodiscard]] bool has_key(std::string_view key) const;

    /// Writes and commits one integer entry, replacing an entry of either kind; a failed write is logged and
    /// the value stays readable for this run.
    void set_int(std::string_view key, std::int32_t value);
    /// Writes and commits one text entry, replacing an entry of either kind; failures as for set_int.
    void set_text(std::string_view key, std::string_view value);

    /// Every entry, ordered by key (for dumps).
    [[nodiscard]] const std::map<std::string, StoreValue, std::less<>>& entries() const { return values_; }

    /// Called by the engine every frame with the game time: a store retries writes that failed.
    virtual void update(double /*game_time*/) {}

protected:
    /// Persists one entry; returns false (after logging) when the backend could not.
    virtual bool persist(const std::string& key, const StoreValue& value) = 0;
    std::map<std::string, StoreValue, std::less<>> values_;

private:
    void set(std::string_view key, StoreValue value);
};

/// A store that lives only in memory: for tests, and for a run whose store file cannot be created or
/// written (then it starts with the values the file holds).
class MemorySaveStore final : public SaveStore {
public:
    MemorySaveStore() = default;
    explicit MemorySaveStore(std::map<std::string, StoreValue, std::less<>> values) {
        values_ = std::move(values);
    }

protected:
    bool persist(const std::string&, const StoreValue&) override { return true; }
};

/// Opens (or creates) the SQLite store at `path`. A file that is not a database or is damaged is moved aside
/// (renamed with a timestamp), an error line is logged, and a fresh store is started with the rows a plain
/// read of the damaged file still returns; damage found later rewrites every value of the run to a fresh
/// file the same way. A file that can be read but not written gives a memory store holding its values; when
/// no file can be used at all, logs an error and returns an empty memory store. Ignores SIGXFSZ, so that a
/// file-size limit fails a write instead of killing the game. Never throws.
[[nodiscard]] std::unique_ptr<SaveStore> open_sqlite_store(const std::string& path);

}  // namespace skyramp
