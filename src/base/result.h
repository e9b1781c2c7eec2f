#pragma once

#include <string>
#include <utility>
#include <variant>

namespace qvx {

// The error half of a Result: a text formed once, where the failure is known.
struct Error {
    std::string message;
};

// A value or an error text. Construction that can fail returns one of these instead of
// throwing across a layer.
template<typename T>
class Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<T>(m_state); }
    const T& value() const& { return std::get<T>(m_state); }
    T&& value() && { return std::get<T>(std::move(m_state)); }
    const std::string& error() const { return std::get<Error>(m_state).message; }
    // The error, to hand on as the failure of a Result of another type.
    Error failure() const { return std::get<Error>(m_state); }

private:
    std::variant<T, Error> m_state;
};

template<>
class Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error.message)), m_failed(true) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return m_error; }
    Error failure() const { return Error{m_error}; }

private:
    std::string m_error;
    bool m_failed = false;
};

}
