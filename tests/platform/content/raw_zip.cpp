// Local headers, central directory and end record written field by field, so tests control every byte.
#include "tests/platform/content/raw_zip.h"

#include <zlib.h>

namespace skyramp::testing {
namespace {

// Appends the lowest bytes of a value, least significant first, as zip stores numbers. put(out,
// 0x04034b50, 4) gives 50 4b 03 04; with 2 bytes the upper half of the value is dropped.
void put(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

std::string deflate_raw(const std::string& data) {
    z_stream z{};
    // Negative window bits ask for raw deflate without zlib's header and checksum, which is what
    // zip's method 8 holds.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Sized for the worst case, so a single deflate() call with Z_FINISH can complete; the string
    // is cut to the real length afterwards.
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

struct Header {
    uint16_t method;
    uint32_t crc, compressed, size;
};

// Writes the run of fields that local and central headers share, so both describe an entry alike.
// The caller writes what comes before and after it, including the name.
void put_common(std::string& out, const Header& h, const std::string& name) {
    put(out, 20, 2);  // version needed
    put(out, 0, 2);   // flags
    put(out, h.method, 2);
    put(out, 0, 2);       // time
    put(out, 0x2821, 2);  // date: 2000-01-01
    put(out, h.crc, 4);
    put(out, h.compressed, 4);
    put(out, h.size, 4);
    put(out, static_cast<uint32_t>(name.size()), 2);
    put(out, 0, 2);  // extra length
}

}  // namespace

std::string build_raw_zip(const std::vector<RawZipEntry>& entries, bool central_directory) {
    std::string out, directory;
    for (const RawZipEntry& e : entries) {
        const std::string body = e.deflate ? deflate_raw(e.data) : e.data;
        const uint32_t real_crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        // The overrides change only what the headers claim. The compressed size stays that of the
        // real body, so the entry's bytes still end where the headers say.
        const Header h{static_cast<uint16_t>(e.deflate ? 8 : 0), e.crc.value_or(real_crc),
                       static_cast<uint32_t>(body.size()),
                       e.declared_size.value_or(static_cast<uint32_t>(e.data.size()))};
        // Taken before the local header is appended, because the central record must point at that
        // header's first byte.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        put(out, 0x04034b50, 4);
        put_common(out, h, e.name);
        out += e.name;
        out += body;

        put(directory, 0x02014b50, 4);
        // The high byte, 3, marks the attributes below as Unix ones; the value is 0x0314.
        put(directory, (3u << 8) | 20u, 2);  // made by: unix
        put_common(directory, h, e.name);
        put(directory, 0, 2);  // comment length
        put(directory, 0, 2);  // disk
        put(directory, 0, 2);  // internal attributes
        // Unix keeps the file mode in the upper 16 bits: 0100644 is 0x81a4 and is stored as
        // 0x81a40000.
        put(directory, e.unix_mode << 16, 4);
        put(directory, offset, 4);
        directory += e.name;
    }
    if (!central_directory) return out;
    const uint32_t directory_offset = static_cast<uint32_t>(out.size());
    out += directory;
    put(out, 0x06054b50, 4);
    put(out, 0, 2);
    put(out, 0, 2);
    // The count goes in twice, for this disk and for the whole archive, which are the same in a
    // single-part file.
    put(out, static_cast<uint32_t>(entries.size()), 2);
    put(out, static_cast<uint32_t>(entries.size()), 2);
    put(out, static_cast<uint32_t>(directory.size()), 4);
    put(out, directory_offset, 4);
    // With no archive comment, the end record is the last 22 bytes of the output.
    put(out, 0, 2);
    return out;
}

}  // namespace skyramp::testing
