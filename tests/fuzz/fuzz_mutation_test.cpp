// The fuzz targets under a fixed-seed mutation of their corpus: the shipped scenes and packages, the
// hand-made hostile seeds and every reproducer a fuzzing run found. Without clang this is the only fuzzing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>

#include "tests/fuzz/fuzz_targets.h"
#include "tests/fuzz/mutator.h"

// The largest single allocation, so that a size read from a file and allocated before it is checked shows
// here rather than only as a slow or killed run.
namespace {
std::atomic<size_t> largest_allocation{0};

void* counted_malloc(size_t size) noexcept {
    size_t seen = largest_allocation.load(std::memory_order_relaxed);
    while (size > seen && !largest_allocation.compare_exchange_weak(seen, size)) {
    }
    return std::malloc(size ? size : 1);
}
}  // namespace

// Every form but the aligned ones, which keep their own matching pair.
void* operator new(size_t size) {
    if (void* p = counted_malloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return counted_malloc(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return counted_malloc(size);
}
// The forms above are malloc underneath; GCC sees only new against free where it inlines them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace skyramp::fuzz {
namespace {

// Twice the largest file the readers take (a 16 MiB scene, a 64 MiB entry).
constexpr size_t max_allocation = 128u << 20;

/// The target's outcome, with the largest allocation it made.
Outcome run_bounded(const Target& target, const std::string& input, size_t& largest) {
    largest_allocation = 0;
    Outcome o = target.run(input);
    largest = largest_allocation;
    return o;
}

namespace fs = std::filesystem;

const fs::path source_dir = SKYRAMP_SOURCE_DIR;
const fs::path fuzz_dir = source_dir / "tests/fuzz";

struct Entry {
    std::string name, bytes;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void add_folder(const fs::path& folder, std::vector<Entry>& out, const std::string& extension = "") {
    if (!fs::is_directory(folder)) return;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file() && (extension.empty() || e.path().extension() == extension))
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) out.push_back({f.lexically_relative(source_dir).string(), read_file(f)});
}

/// What the game ships of a target's input, then the committed seeds.
std::vector<Entry> corpus(const std::string& target) {
    std::vector<Entry> out;
    const fs::path content = SKYRAMP_CONTENT_DIR;
    if (target == "scene") {
        add_folder(source_dir / "scenes", out, ".json");
        add_folder(source_dir / "scenes/prefabs", out, ".json");
        // The build list is a list of names, not a scene.
        std::erase_if(out, [](const Entry& e) { return e.name == "scenes/build.json"; });
    } else if (target == "package") {
        out.push_back({"gameplay", read_file(content / "gameplay")});
        out.push_back({"AssetBundles", read_file(content / "AssetBundles")});
    } else if (target == "manifest") {
        out.push_back({"AssetBundles", read_file(content / "AssetBundles")});
    }
    add_folder(fuzz_dir / "corpus" / target, out);
    return out;
}

struct Plan {
    const char* target;
    int mutations;
};

void PrintTo(const Plan& plan, std::ostream* out) {
    *out << plan.target;
}

// Each run of the sanitizer build stays within a minute or two.
const Plan plans[] = {{"scene", 10000}, {"package", 20000}, {"manifest", 20000}, {"hash", 50000}};

void allocation_fault(int i, const std::string& name, size_t largest, int& faults) {
    if (++faults <= 5)
        ADD_FAILURE() << "mutation " << i << " of " << name << " allocated " << largest << " bytes at once";
}

const std::string& name_of(const std::vector<const Entry*>& bases, int i) {
    return bases[static_cast<size_t>(std::max(i, 0)) % bases.size()]->name;
}

class FuzzMutationTest : public ::testing::TestWithParam<Plan> {
protected:
    const Target& target() const { return *find_target(GetParam().target); }
};

TEST_P(FuzzMutationTest, CorpusAndReproducersAreSound) {
    auto entries = corpus(GetParam().target);
    ASSERT_GE(entries.size(), 2u) << "no corpus for " << GetParam().target;
    add_folder(fuzz_dir / "reproducers" / GetParam().target, entries);
    size_t accepted = 0;
    for (const Entry& e : entries) {
        size_t largest = 0;
        const Outcome o = run_bounded(target(), e.bytes, largest);
        EXPECT_EQ(o.fault, "") << e.name;
        EXPECT_LE(largest, max_allocation) << e.name;
        // What the game ships loads without a single error line.
        if (e.name.starts_with("scenes/")) {
            EXPECT_EQ(o.errors, std::vector<std::string>{}) << e.name;
        }
        accepted += o.accepted;
    }
    // The shipped inputs are read, not refused.
    EXPECT_GT(accepted, 0u);
}

TEST_P(FuzzMutationTest, MutationsAreSound) {
    const auto entries = corpus(GetParam().target);
    std::vector<const Entry*> bases;
    for (const Entry& e : entries)
        if (e.bytes.size() <= (64u << 10) || GetParam().target != std::string("scene")) bases.push_back(&e);
    ASSERT_FALSE(bases.empty());
    Mutator mutator(20261224);
    const auto started = std::chrono::steady_clock::now();
    int accepted = 0, faults = 0, slowest_input = -1;
    double slowest = 0;
    for (int i = 0; i < GetParam().mutations; ++i) {
        const Entry& a = *bases[static_cast<size_t>(i) % bases.size()];
        const Entry& b = *bases[static_cast<size_t>(i * 7 + 3) % bases.size()];
        const std::string input = mutator.mutate(a.bytes, b.bytes);
        const auto input_started = std::chrono::steady_clock::now();
        size_t largest = 0;
        const Outcome o = run_bounded(target(), input, largest);
        if (largest > max_allocation) allocation_fault(i, a.name, largest, faults);
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - input_started).count();
        if (took > slowest) slowest = took, slowest_input = i;
        accepted += o.accepted;
        if (!o.fault.empty() && ++faults <= 5)
            ADD_FAILURE() << "mutation " << i << " of " << a.name << ": " << o.fault
                          << "\ninput: " << input.substr(0, 400);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "fuzz " << GetParam().target << ": " << GetParam().mutations << " mutated inputs, "
              << accepted << " accepted, " << seconds << " s, slowest input " << slowest_input << " ("
              << name_of(bases, slowest_input) << ") " << slowest << " s\n";
    RecordProperty("inputs", GetParam().mutations);
    EXPECT_EQ(faults, 0);
    // A mutation that never lets anything through tests only the first check.
    EXPECT_GT(accepted, 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzMutationTest, ::testing::ValuesIn(plans),
                         [](const auto& info) { return std::string(info.param.target); });

}  // namespace
}  // namespace skyramp::fuzz
