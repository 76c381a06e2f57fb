#pragma once
// Writes a zip whose bytes depend only on its entries: sorted names, fixed times, modes and compression.

#include <map>
#include <string>

namespace skyramp {

class ReproducibleZip {
public:
    void add(std::string name, std::string bytes) { entries_[std::move(name)] = std::move(bytes); }
    /// Writes the archive to `path`; false with `error` set when it cannot.
    bool write(const std::string& path, std::string& error) const;

private:
    std::map<std::string, std::string> entries_;  // sorted by name
};

}  // namespace skyramp
