#pragma once

#include <string>
#include <utility>
#include <variant>

namespace ambrelo {

// What went wrong: a code the caller can branch on and a message for people.
struct Error {
    int code = 0;
    std::string message;
};

// A value or an Error; the core returns this instead of throwing. A caller
// that drops one has forgotten a failure: the compiler says so.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_data(std::move(value)) {}          // NOLINT: implicit by design
    Result(Error error) : m_data(std::move(error)) {}      // NOLINT: implicit by design

    bool ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() { return std::get<0>(m_data); }
    const T& value() const { return std::get<0>(m_data); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }

    const Error& error() const { return std::get<1>(m_data); }

private:
    std::variant<T, Error> m_data;
};

// For operations that produce nothing but may fail.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)), m_ok(false) {}  // NOLINT

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const Error& error() const { return m_error; }

private:
    Error m_error;
    bool m_ok = true;
};

inline Error makeError(int code, std::string message) { return Error{code, std::move(message)}; }

}  // namespace ambrelo
