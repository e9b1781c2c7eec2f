/*
 * Gives Responder its once-only answer, turns an exception into a failure text, and gives calls
 * with raw-byte bodies an empty JSON object.
 */
#include "shell/host_call.h"

#include <atomic>
#include <new>

namespace qvx {

struct Responder::State {
    Sink sink;
    std::atomic<bool> answered{false};
};

Responder::Responder(Sink sink) : m_state(std::make_shared<State>()) { m_state->sink = std::move(sink); }

void Responder::send(Answer answer) const
{
    // exchange sets the flag and returns its old value in one step, so of two threads answering at
    // once only the first reaches the sink.
    if (m_state->answered.exchange(true))
        return;
    m_state->sink(std::move(answer));
}

std::string failure_text_of(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return "the host has not enough memory for this call";
    } catch (const std::exception& other) {
        return std::string("the host failed on this call: ") + other.what();
    } catch (...) {
        return "the host failed on this call";
    }
}

const Json& HostCall::json_arguments() const
{
    static const Json empty = Json::object();
    const Json* json = std::get_if<Json>(&arguments);
    return json ? *json : empty;
}

}
