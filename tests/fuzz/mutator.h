#pragma once
// Deterministic mutations of corpus entries for the mutation test: byte-level changes, splices, changes of
// the size, offset and name fields of zip headers, and changes of JSON values and their types.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace skyramp::fuzz {

class Mutator {
public:
    explicit Mutator(uint64_t seed) : random_(seed) {}

    /// One to three mutations of a corpus entry; `other` is the second half of a splice.
    [[nodiscard]] std::string mutate(const std::string& input, const std::string& other);

    std::string flip_bit(std::string s);
    std::string insert_bytes(std::string s);
    std::string delete_bytes(std::string s);
    std::string truncate(std::string s);
    std::string splice(const std::string& a, const std::string& b);
    /// A size, offset, count or name length of a local header, central header or end record.
    std::string zip_field(std::string s);
    /// The name of an entry (central or local header) replaced with a hostile one, same length or not.
    std::string zip_name(std::string s);
    /// A value of the JSON document replaced by one of another size or type; unchanged when not JSON.
    std::string json_value(const std::string& s);

private:
    size_t below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    std::mt19937_64 random_;
};

}  // namespace skyramp::fuzz
