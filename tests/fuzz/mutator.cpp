/*
 * Turns a corpus entry into a damaged variant by applying one to three random changes, each to the
 * result of the one before. mutate draws which helper runs; the zip and JSON helpers look for
 * their structure afresh on each call and fall back to a plain byte change when there is none.
 * Random draws go through below and its one generator, so a seed repeats its inputs only while the
 * order of calls and draws stays the same.
 */
#include "tests/fuzz/mutator.h"

#include <cstring>

#include <nlohmann/json.hpp>

namespace skyramp::fuzz {

namespace {

using nlohmann::json;

struct ZipField {
    const char* signature;
    size_t offset, width;
};

// Sizes, offsets, counts and name lengths of the three zip records.
constexpr ZipField zip_fields[] = {
    {"PK\x03\x04", 18, 4}, {"PK\x03\x04", 22, 4}, {"PK\x03\x04", 26, 2}, {"PK\x03\x04", 28, 2},
    {"PK\x01\x02", 20, 4}, {"PK\x01\x02", 24, 4}, {"PK\x01\x02", 28, 2}, {"PK\x01\x02", 30, 2},
    {"PK\x01\x02", 32, 2}, {"PK\x01\x02", 42, 4}, {"PK\x01\x02", 38, 4}, {"PK\x05\x06", 8, 2},
    {"PK\x05\x06", 10, 2}, {"PK\x05\x06", 12, 4}, {"PK\x05\x06", 16, 4}, {"PK\x05\x06", 20, 2},
};

// A value wider than its field loses the high bytes in write_le: 0x10000 in a two-byte field is
// written as 0.
constexpr uint32_t edge_numbers[] = {0, 1, 0xff, 0xffff, 0x7fffffff, 0xffffffff, 0x10000, 46, 22, 4096};

// The name with \x01 is written as two literals because a hex escape takes in the hex digits that
// follow it: joined, \x01b would be the one byte 0x1b.
const char* const hostile_names[] = {"../x",
                                     "/etc/passwd",
                                     "a\\b",
                                     "C:x",
                                     "a//b",
                                     "./a",
                                     "",
                                     "index.json",
                                     "AssetBundleManifest",
                                     "a\x01"
                                     "b",
                                     "scenes/1.json"};

std::vector<size_t> find_all(const std::string& s, const char* needle) {
    std::vector<size_t> at;
    for (size_t p = s.find(needle, 0, 4); p != std::string::npos; p = s.find(needle, p + 1, 4))
        at.push_back(p);
    return at;
}

// Bytes past the end count as zero, and write_le drops them, so a record cut short by an earlier
// change needs no check in zip_field.
uint32_t read_le(const std::string& s, size_t at, size_t width) {
    uint32_t v = 0;
    for (size_t i = 0; i < width && at + i < s.size(); ++i) v |= uint32_t(uint8_t(s[at + i])) << (8 * i);
    return v;
}

void write_le(std::string& s, size_t at, size_t width, uint32_t v) {
    for (size_t i = 0; i < width && at + i < s.size(); ++i) s[at + i] = char((v >> (8 * i)) & 0xff);
}

/// Values of every size and type a field could be given, the bounds of the scene reader among them.
json edge_value(size_t pick) {
    switch (pick % 16) {
        case 0:
            return 4294967297LL;
        case 1:
            return -1;
        case 2:
            return 2147483648LL;
        case 3:
            return 1e39;
        case 4:
            return -1e300;
        case 5:
            return 0;
        case 6:
            return "";
        case 7:
            return "x";
        case 8:
            return nullptr;
        case 9:
            return true;
        case 10:
            return json::array();
        case 11:
            return json::object();
        case 12:
            return json::array({1, 2, 3});
        case 13:
            return 1e6;
        case 14:
            return 18446744073709551615ULL;
        default:
            return json::array({json::object()});
    }
}

// Lists the root first, so the result is not empty. The pointers reach into the tree and hold only
// until it is changed.
void collect(json& j, std::vector<json*>& out) {
    out.push_back(&j);
    if (j.is_structured())
        for (auto& child : j) collect(child, out);
}

}  // namespace

std::string Mutator::mutate(const std::string& input, const std::string& other) {
    std::string s = input;
    const size_t count = 1 + below(3);
    // Half the changes of a JSON text keep it JSON, or almost every input would stop at the parser.
    const bool json_text = !s.empty() && s.front() == '{';
    for (size_t i = 0; i < count; ++i) {
        // json_text is settled once from the input, so later rounds still come here after the text
        // was broken. Counting the default case below, a round on JSON text picks json_value 1/2 +
        // 1/2 * 1/8 = 9/16 of the time.
        if (json_text && below(2) == 0) {
            s = json_value(s);
            continue;
        }
        switch (below(8)) {
            case 0:
                s = flip_bit(std::move(s));
                break;
            case 1:
                s = insert_bytes(std::move(s));
                break;
            case 2:
                s = delete_bytes(std::move(s));
                break;
            case 3:
                s = truncate(std::move(s));
                break;
            case 4:
                s = splice(s, other);
                break;
            case 5:
                s = zip_field(std::move(s));
                break;
            case 6:
                s = zip_name(std::move(s));
                break;
            default:
                s = json_value(s);
                break;
        }
    }
    return s;
}

std::string Mutator::flip_bit(std::string s) {
    if (!s.empty()) s[below(s.size())] ^= char(1u << below(8));
    return s;
}

std::string Mutator::insert_bytes(std::string s) {
    // "\n@@ " opens a new prefab section, "1e400" is beyond a double, and "\xff" cannot occur in
    // UTF-8.
    static const char* const pieces[] = {"{", "}",       "[",    "]",          "\"",    ",",
                                         ":", "\\u0000", "\xff", "PK\x05\x06", "\n@@ ", "1e400"};
    const size_t at = below(s.size() + 1);
    if (below(2) == 0)
        s.insert(at, pieces[below(std::size(pieces))]);
    else
        s.insert(at, 1 + below(8), char(below(256)));
    return s;
}

std::string Mutator::delete_bytes(std::string s) {
    if (s.empty()) return s;
    const size_t at = below(s.size());
    // at lies inside the text, so at least one byte goes and never more than remain: with ten
    // bytes and at 7, one to three.
    s.erase(at, 1 + below(std::min<size_t>(16, s.size() - at)));
    return s;
}

std::string Mutator::truncate(std::string s) {
    s.resize(below(s.size() + 1));
    return s;
}

std::string Mutator::splice(const std::string& a, const std::string& b) {
    return a.substr(0, below(a.size() + 1)) + b.substr(below(b.size() + 1));
}

std::string Mutator::zip_field(std::string s) {
    const ZipField& f = zip_fields[below(std::size(zip_fields))];
    const auto at = find_all(s, f.signature);
    if (at.empty()) return flip_bit(std::move(s));
    const size_t field = at[below(at.size())] + f.offset;
    const uint32_t old = read_le(s, field, f.width);
    uint32_t v = edge_numbers[below(std::size(edge_numbers))];
    // One time in three the old value moves by -4 to +4 instead, to hit off-by-one checks. The sum
    // wraps: 2 - 4 gives 0xfffffffe, of which a two-byte field keeps 0xfffe.
    if (below(3) == 0) v = old + uint32_t(below(9)) - 4;
    write_le(s, field, f.width, v);
    return s;
}

std::string Mutator::zip_name(std::string s) {
    const bool central = below(2) == 0;
    const auto at = find_all(s, central ? "PK\x01\x02" : "PK\x03\x04");
    if (at.empty()) return flip_bit(std::move(s));
    const size_t header = at[below(at.size())];
    const size_t length_at = header + (central ? 28 : 26), name_at = header + (central ? 46 : 30);
    const size_t length = read_le(s, length_at, 2);
    // Catches a length that runs past the end and a header cut short; without it the loop below
    // would write outside the string.
    if (name_at + length > s.size()) return s;
    const std::string name = hostile_names[below(std::size(hostile_names))];
    if (below(2) == 0) {
        // Same length: only the bytes change, every offset still holds.
        for (size_t i = 0; i < length; ++i) s[name_at + i] = name.empty() ? '\0' : name[i % name.size()];
    } else {
        // Only this header's length is corrected. Whatever follows moves when the sizes differ, so
        // stored offsets go stale, and the entry's other header keeps the old name.
        s.replace(name_at, length, name);
        write_le(s, length_at, 2, uint32_t(name.size()));
    }
    return s;
}

std::string Mutator::json_value(const std::string& s) {
    // Only the scene part of a scene input; its prefab sections stay as they are.
    const size_t end = std::min(s.find("\n@@ "), s.size());
    json doc = json::parse(s.substr(0, end), nullptr, false);
    if (doc.is_discarded()) return insert_bytes(s);
    std::vector<json*> nodes;
    collect(doc, nodes);
    json& target = *nodes[below(nodes.size())];
    switch (below(4)) {
        case 0:  // a copy of another value in its place: deeper trees, more prefabs, other ids
            // The copy is complete before the assignment, since the source may lie inside the
            // target, whose old contents are destroyed. A source that contains the target makes
            // the tree deeper.
            target = json(*nodes[below(nodes.size())]);
            break;
        case 1:  // one more element of the same: fan-out
            if (target.is_array() && !target.empty()) {
                target.push_back(target[below(target.size())]);
                break;
            }
            [[fallthrough]];
        default:
            target = edge_value(below(16));
    }
    return doc.dump() + s.substr(end);
}

}  // namespace skyramp::fuzz
