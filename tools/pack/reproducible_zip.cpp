// libzip would stamp the current time and the creator's umask; both are fixed here so a rebuild of the same
// scenes gives the same hash.
#include "tools/pack/reproducible_zip.h"

#include <zip.h>

namespace skyramp {
namespace {

constexpr time_t fixed_time = 946684800;  // 2000-01-01 00:00:00 UTC
// For Unix entries the file mode sits in the upper 16 bits of the zip's external attributes; octal
// 0100644 is a regular file with rw-r--r--.
constexpr zip_uint32_t regular_file_0644 = (0100644u) << 16;
constexpr zip_uint32_t best_compression = 9;

}  // namespace

bool ReproducibleZip::write(const std::string& path, std::string& error) const {
    int code = 0;
    zip* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        error = "cannot create " + path;
        return false;
    }
    for (const auto& [name, bytes] : entries_) {
        // The final 0 leaves the buffer with entries_: libzip neither copies nor frees it, and
        // reads it as late as zip_close.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0 || zip_set_file_compression(archive, index, ZIP_CM_DEFLATE, best_compression) != 0 ||
            zip_file_set_mtime(archive, index, fixed_time, 0) != 0 ||
            zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, regular_file_0644) != 0) {
            // Once zip_file_add succeeds the archive owns the source, so it is freed here only if
            // the add failed.
            if (source && index < 0) zip_source_free(source);
            // The message is built before zip_discard, which frees the archive that zip_strerror
            // reads from.
            error = "cannot add " + name + " to " + path + ": " + zip_strerror(archive);
            zip_discard(archive);
            return false;
        }
    }
    // Compression and writing happen here; a failed close leaves the archive open, so it still has
    // to be discarded.
    if (zip_close(archive) != 0) {
        error = "cannot write " + path + ": " + zip_strerror(archive);
        zip_discard(archive);
        return false;
    }
    return true;
}

}  // namespace skyramp
