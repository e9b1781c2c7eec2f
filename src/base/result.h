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

// Carries a failure up: when the expression, a Result of any type, failed, the enclosing
// function returns its error as a failure of its own Result type; a value it held is dropped.
//     QVX_TRY(check_data_folder(folder));
// The expression is taken as `...` so that a comma in it (a template's arguments, a lambda's
// body) does not split it. The do/while makes it one statement, safe after an unbraced `if`.
#define QVX_TRY(...)                               \
    do {                                           \
        auto&& qvx_try_result = (__VA_ARGS__);     \
        if (!qvx_try_result)                       \
            return qvx_try_result.failure();       \
    } while (false)

// The same for a Result whose value is wanted: the value is moved into `target`, a new
// variable's declaration or anything that can be assigned to.
//     QVX_TRY_ASSIGN(ConnectionTarget target, resolve_connection_target(db, folder));
//     QVX_TRY_ASSIGN(request.title, options.optional_text("title", kExpectedText));
// Without GNU statement expressions the value cannot be the macro's own value, so it expands to
// a declaration and two statements: it stands only as a statement of a block, never alone after
// an unbraced `if`. The Result it keeps is named after the line, so that several may follow one
// another; a target whose type holds a comma is written with `auto`.
#define QVX_TRY_ASSIGN(target, ...) QVX_TRY_ASSIGN_AS(QVX_TRY_JOIN(qvx_try_result_, __LINE__), target, __VA_ARGS__)

#define QVX_TRY_ASSIGN_AS(result, target, ...) \
    auto result = (__VA_ARGS__);               \
    if (!result)                               \
        return result.failure();               \
    target = std::move(result).value()
#define QVX_TRY_JOIN(first, second) QVX_TRY_JOIN_NOW(first, second)
#define QVX_TRY_JOIN_NOW(first, second) first##second
