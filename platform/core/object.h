#pragma once
// Base of scene objects and components, and the weak handle that refers to them.
// A handle to something destroyed reads as missing, never as freed memory.

#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace skyramp {

class Object {
public:
    Object() : token_(std::make_shared<Object*>(this)) { ++live_; }
    virtual ~Object() {
        *token_ = nullptr;
        --live_;
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Shared with every handle; cleared when this object is freed.
    [[nodiscard]] const std::shared_ptr<Object*>& token() const { return token_; }
    /// Objects and components alive in the process: what a long run checks for leaks.
    [[nodiscard]] static std::size_t live_count() { return live_; }

private:
    std::shared_ptr<Object*> token_;
    static inline std::atomic<std::size_t> live_ = 0;
};

/// A weak reference to an Object of type T. Copyable, comparable; `get()` is null once the target is freed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : token_(target ? static_cast<const Object*>(target)->token() : nullptr) {}
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : Ref(other.get()) {}

    [[nodiscard]] T* get() const { return token_ && *token_ ? static_cast<T*>(*token_) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

private:
    std::shared_ptr<Object*> token_;
};

}  // namespace skyramp
