/*
 * Feeds fuzz input to the readers of packages, manifests and hash texts and checks the rules they
 * must keep. Each target collects the logged error lines and records whether the input was
 * accepted. A refusal must be reported in the expected form, while accepted input must pass
 * further checks, such as reading back to the same value. A broken rule is returned as a text in
 * fault.
 */
#include "platform/content/content_hash.h"
#include "platform/content/content_package.h"
#include "tests/fuzz/fuzz_checks.h"
#include "tests/fuzz/fuzz_targets.h"

namespace skyramp::fuzz {

Outcome read_package(std::string_view input) {
    Outcome out;
    ErrorLines lines;
    auto package = ContentPackage::open_memory(std::string(input), "fuzz");
    out.errors = lines.take();
    out.accepted = package != nullptr;
    if (!package) {
        out.fault = one_line_fault(out.errors, "package fuzz refused: ");
        return out;
    }
    if (!out.errors.empty())
        return out.fault = "an opened package logged \"" + out.errors.front() + "\"", out;
    // Every entry was read and checked when it opened, so each reads again, and so does every indexed scene.
    for (const std::string& entry : package->entry_names())
        if (!package->read(entry))
            return out.fault = "entry \"" + entry + "\" of an opened package fails", out;
    for (const std::string& path : package->scene_paths())
        if (!package->has_entry(path)) return out.fault = "index names a missing entry \"" + path + "\"", out;
    package->unload(true);
    // Unloading must make entries unreadable. A package without entries has nothing to try, so it
    // skips this check and the next.
    if (!package->entry_names().empty() && package->read(package->entry_names().front()))
        return out.fault = "an unloaded package still reads", out;
    // The read that was just refused has to leave its own error line.
    if (!package->entry_names().empty()) out.fault = one_line_fault(lines.take(), "package fuzz: ");
    return out;
}

Outcome read_manifest(std::string_view input) {
    Outcome out;
    ErrorLines lines;
    auto package = ContentPackage::open_memory(std::string(input), "AssetBundles");
    out.errors = lines.take();
    if (!package) {
        out.fault = one_line_fault(out.errors, "package AssetBundles refused: ");
        return out;
    }
    std::string error;
    auto manifest = package->load_manifest(error);
    // Both steps write to the same error text, so it holds the reason whichever of them refused.
    auto hash = manifest ? manifest->hash_of("gameplay", error) : std::nullopt;
    out.accepted = hash.has_value();
    if (!hash) {
        out.errors.push_back(error);
        out.fault = one_line_fault(out.errors, "");
        if (out.fault.empty() && error.empty()) out.fault = "a refusal without a reason";
        return out;
    }
    // An all-zero hash in a manifest has to be refused, so reaching this point with one is a
    // fault.
    if (hash->is_zero()) return out.fault = "the all-zero hash was accepted", out;
    // What the manifest writes back reads back to the same hash.
    auto again = PackageManifest::parse(manifest->to_json(), error);
    auto rehash = again ? again->hash_of("gameplay", error) : std::nullopt;
    if (!rehash || *rehash != *hash) out.fault = "the manifest does not read back what it writes";
    return out;
}

Outcome parse_hash(std::string_view input) {
    Outcome out;
    ErrorLines lines;
    ContentHash checked;
    out.accepted = ContentHash::try_parse(input, checked);
    // Both entry points get the same text and must agree, for refused input as well.
    const ContentHash parsed = ContentHash::parse(input);
    out.errors = lines.take();
    if (parsed != checked) return out.fault = "parse and try_parse disagree", out;
    if (!out.accepted) {
        if (!parsed.is_zero()) return out.fault = "a refused text gave a hash", out;
        out.fault = one_line_fault(out.errors, "content hash ");
        return out;
    }
    if (!out.errors.empty()) return out.fault = "an accepted text logged \"" + out.errors.front() + "\"", out;
    // Upper-case digits are accepted but written back in lower case, so "AB" is compared as "ab".
    // Empty text, when accepted, must give the zero hash instead.
    if (input.empty() ? !parsed.is_zero() : parsed.to_string() != lower(input))
        out.fault = "the hash does not write back as its text";
    return out;
}

}  // namespace skyramp::fuzz
