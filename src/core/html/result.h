#pragma once
// A small expected-like result: either a value or an error with a code and a
// message. The html subsystem never lets an exception cross its API.

#include <string>
#include <utility>
#include <variant>

namespace ambrelo::html {

enum class ErrorCode {
  NotRtf,      // no "{\rtf" header in the data
  Io,          // a file could not be read or written
  TooLarge,    // input beyond what the editor accepts
};

struct Error {
  ErrorCode code;
  std::string message;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : m_v(std::move(value)) {}            // NOLINT: implicit on purpose
  Result(Error error) : m_v(std::move(error)) {}        // NOLINT
  bool ok() const { return m_v.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(m_v); }
  const T& value() const { return std::get<0>(m_v); }
  const Error& error() const { return std::get<1>(m_v); }

 private:
  std::variant<T, Error> m_v;
};

struct Done {};
using Status = Result<Done>;

}  // namespace ambrelo::html
