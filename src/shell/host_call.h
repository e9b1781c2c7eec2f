#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/bytes.h"
#include "permissions/path_check.h"

namespace qvx {

// Objects keep their members in the order they were written or read: a page's object stored
// as text must come back as the page wrote it.
using Json = nlohmann::ordered_json;

// A call's arguments: JSON, or raw bytes that travel unchanged.
using Payload = std::variant<Json, Bytes>;

// An answer already written as JSON text by its service, sent to the page unchanged. A service
// that writes large answers itself skips building the JSON library's value tree, and keeps
// object members in the order it writes them. The text must be valid JSON.
struct JsonText {
    std::string text;
};

// An answer's value: JSON, raw bytes, or ready JSON text.
using AnswerValue = std::variant<Json, Bytes, JsonText>;

// The one answer to a host call.
struct Answer {
    bool ok = true;
    AnswerValue value = Json(nullptr);

    static Answer success(Json value) { return {true, std::move(value)}; }
    static Answer bytes(Bytes value) { return {true, std::move(value)}; }
    static Answer json_text(std::string text) { return {true, JsonText{std::move(text)}}; }
    static Answer failure(std::string text) { return {false, Json(std::move(text))}; }
};

// Sends a call's one answer back to the page. Safe to use from any thread; a second answer
// is ignored, and a responder dropped unanswered answers nothing (a page reload does the same).
class Responder {
public:
    using Sink = std::function<void(Answer)>;

    explicit Responder(Sink sink);

    void send(Answer answer) const;
    void resolve(Json value) const { send(Answer::success(std::move(value))); }
    void resolve_bytes(Bytes value) const { send(Answer::bytes(std::move(value))); }
    void resolve_json_text(std::string text) const { send(Answer::json_text(std::move(text))); }
    void reject(std::string text) const { send(Answer::failure(std::move(text))); }

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// The text of the failure answer for an exception that ended a call's work: an allocation that
// failed (a body or a file too large for the memory the host has) says so; another exception
// gives its own text.
std::string failure_text_of(std::exception_ptr error);

// A host call as the dispatcher hands it to a service.
struct HostCall {
    std::string command_key;                   // "plugin:sql|select"
    Payload arguments = Json::object();
    std::map<std::string, std::string> headers;  // names in lower case
    std::string origin;                        // the caller's origin, e.g. "qvx://localhost"
    PathScope call_scope;                      // the granting entries' path scopes, for the file service

    // The JSON arguments, or an empty object when the body was raw bytes.
    const Json& json_arguments() const;
};

}
