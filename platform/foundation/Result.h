/*
 * Carries the outcome of an operation as a return value, so callers test it before use. The
 * general form holds a value or an Error in a variant, and the void form holds just an optional
 * Error. Reading the side that is not there trips an assert in debug builds.
 */
#pragma once

#include "platform/foundation/Error.h"

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

namespace platform {

// Either a value or the Error that prevented it. Failing operations return one of these instead
// of throwing.
template <typename T> class [[nodiscard]] Result {
public:
    // Both constructors are implicit, so a function can return a plain value or an Error directly.
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() {
        assert(ok());
        return std::get<0>(state_);
    }
    const T& value() const {
        assert(ok());
        return std::get<0>(state_);
    }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const {
        assert(!ok());
        return std::get<1>(state_);
    }
    // Copies the held value, which stays in place.
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

private:
    std::variant<T, Error> state_;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const {
        assert(!ok());
        return *error_;
    }

private:
    // Empty means success, so `return {};` reports success.
    std::optional<Error> error_;
};

} // namespace platform
