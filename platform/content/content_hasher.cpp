// SHA-256 through OpenSSL, cut to the 16 bytes of a content hash.
#include "platform/content/content_hasher.h"

#include <openssl/evp.h>

#include <algorithm>

namespace skyramp {

// Owns the OpenSSL context and keeps its type out of the header.
struct ContentHasher::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(context); }
};

ContentHasher::ContentHasher() : state_(std::make_unique<State>()) {
    EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr);
}

ContentHasher::~ContentHasher() = default;

void ContentHasher::add(const void* data, size_t size) {
    // Skipping empty input means a null pointer with size 0 never reaches OpenSSL.
    if (size) EVP_DigestUpdate(state_->context, data, size);
}

ContentHash ContentHasher::finish() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Closes the digest, so nothing can be added after it. SHA-256 writes 32 bytes, of which the
    // first 16 are kept.
    EVP_DigestFinal_ex(state_->context, digest, &length);
    std::array<uint8_t, 16> bytes{};
    std::copy_n(digest, bytes.size(), bytes.begin());
    return ContentHash(bytes);
}

}  // namespace skyramp
