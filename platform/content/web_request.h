#pragma once
// A plain GET (the version file), polled by the game; its result changes only at the start of a frame.

#include <memory>
#include <string>

namespace skyramp {

class TransferHandle;

class WebRequest {
public:
    [[nodiscard]] bool done() const { return done_; }
    [[nodiscard]] bool network_error() const { return !error_.empty(); }
    /// What went wrong (HTTP status, connection, size bound), "" on success. Not logged by the platform.
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] const std::string& text() const { return text_; }
    void cancel();

private:
    friend class ContentService;
    bool done_ = false;
    std::string text_;
    std::string error_;
    std::shared_ptr<TransferHandle> transfer_;
};

}  // namespace skyramp
