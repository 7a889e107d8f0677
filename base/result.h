#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tonbrix {

// Why something failed, in one line a user can read: what failed, and on what.
struct Failure {
    std::string reason;
};

inline Failure fail(std::string reason) {
    return Failure{std::move(reason)};
}

// A value, or the reason there is none. A failure that tells its caller more than the reason
// derives from Failure and is given as E.
template <class T, class E = Failure> class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(E failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The reason of a failure; "" when there is a value.
    const std::string& error() const {
        static const std::string none;
        return ok() ? none : std::get<1>(state_).reason;
    }
    // The failure, to pass on as the caller's own; only when there is no value.
    const E& failure() const { return std::get<1>(state_); }

private:
    std::variant<T, E> state_;
};

// Done, or the reason it was not.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Failure failure) : failed_(true), reason_(std::move(failure.reason)) {}
    static Status done() { return {}; }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    // The reason of a failure; "" when done.
    const std::string& error() const { return reason_; }
    Failure failure() const { return Failure{reason_}; }

private:
    bool failed_ = false;
    std::string reason_;
};

} // namespace tonbrix
