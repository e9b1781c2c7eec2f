#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "shell/host_call.h"
#include "shell/host_service.h"

namespace qvx::testing {

// Hands `call` to `service` as the dispatcher would, and the future of its one answer. A
// command the service does not take answers the failure "not handled", so that a waiting test
// is not left waiting for nothing.
inline std::future<Answer> send_to_service(HostService& service, std::string_view command, HostCall call)
{
    auto promise = std::make_shared<std::promise<Answer>>();
    std::future<Answer> answer = promise->get_future();
    bool handled = service.handle_command(command, std::move(call), Responder([promise](Answer reply) {
        promise->set_value(std::move(reply));
    }));
    if (!handled)
        promise->set_value(Answer::failure("not handled"));
    return answer;
}

// Calls the service and waits for its answer. A command the service does not take, or one
// that gives no answer within `limit`, fails the test as well as answering a failure.
inline Answer call_service(HostService& service, std::string_view command, HostCall call,
                           std::chrono::seconds limit = std::chrono::seconds(60))
{
    std::future<Answer> answer = send_to_service(service, command, std::move(call));
    if (answer.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << command << " gave no answer within " << limit.count() << " s";
        return Answer::failure("no answer in time");
    }
    Answer given = answer.get();
    const Json* text = std::get_if<Json>(&given.value);
    if (!given.ok && text && *text == "not handled")
        ADD_FAILURE() << "the service does not take " << command;
    return given;
}

}
