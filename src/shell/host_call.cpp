#include "shell/host_call.h"

#include <atomic>

namespace qvx {

struct Responder::State {
    Sink sink;
    std::atomic<bool> answered{false};
};

Responder::Responder(Sink sink) : m_state(std::make_shared<State>()) { m_state->sink = std::move(sink); }

void Responder::send(Answer answer) const
{
    if (m_state->answered.exchange(true))
        return;
    m_state->sink(std::move(answer));
}

const Json& HostCall::json_arguments() const
{
    static const Json empty = Json::object();
    const Json* json = std::get_if<Json>(&arguments);
    return json ? *json : empty;
}

}
