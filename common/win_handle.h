// Small owners for Win32 handles, so that every handle this code opens is
// closed on every path, errors included. UniqueOwner is the one owner class;
// each kind of handle is an alias that names how it is released and which
// values mean "nothing here".
#pragma once

#include <windows.h>

#include <utility>

namespace quellmark {

template <class T>
bool isNonNull(T value) {
    return value != nullptr;
}

// Owns one value of T and releases it with Close on destruction or reset;
// values for which IsSet is false are "nothing here" and never released.
template <class T, auto Close, auto IsSet = isNonNull<T>>
class UniqueOwner {
public:
    UniqueOwner() = default;
    explicit UniqueOwner(T value) : value_(value) {}
    UniqueOwner(const UniqueOwner&) = delete;
    UniqueOwner& operator=(const UniqueOwner&) = delete;
    UniqueOwner(UniqueOwner&& other) noexcept : value_(other.release()) {}
    UniqueOwner& operator=(UniqueOwner&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~UniqueOwner() { reset(); }

    T get() const { return value_; }
    explicit operator bool() const { return IsSet(value_); }

    T release() { return std::exchange(value_, T{}); }
    void reset(T value = T{}) {
        T old = std::exchange(value_, value);
        if (IsSet(old)) Close(old);
    }

private:
    T value_{};
};

namespace handle_release {

// A handle that the system reports as INVALID_HANDLE_VALUE is treated the
// same as a null one.
inline bool isOpenHandle(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
inline void closeHandle(HANDLE handle) { CloseHandle(handle); }

}  // namespace handle_release

using UniqueHandle = UniqueOwner<HANDLE, handle_release::closeHandle, handle_release::isOpenHandle>;

}  // namespace quellmark
