#pragma once
// Hashes a package while it streams in, so a download is checked without reading it back.

#include <cstddef>
#include <memory>

#include "platform/content/content_hash.h"

namespace skyramp {

class ContentHasher {
public:
    ContentHasher();
    ~ContentHasher();
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;

    void add(const void* data, size_t size);
    /// The hash of everything added; the hasher is spent afterwards.
    [[nodiscard]] ContentHash finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace skyramp
