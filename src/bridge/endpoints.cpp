/*
 * Serves the web view's two schemes: page requests from the asset table, and command requests in
 * stages, which are headers first, then admission by the dispatcher, then the body, then dispatch.
 * Each answer becomes a response through answer_response, with the page origin's access header,
 * 200 for success and 500 for failure.
 */
#include "bridge/endpoints.h"

#include "shell/page_json.h"

#include "base/bytes.h"
#include "base/text_encoding.h"

#include <new>

namespace qvx {
namespace {

// Takes the answer's bytes rather than copying them: a copy of a large answer costs as much as
// handing it to the page.
SchemeResponse written_answer(Answer answer)
{
    SchemeResponse response;
    response.status = answer.ok ? 200 : 500;
    response.headers.emplace_back("Access-Control-Allow-Origin", std::string(kPageOrigin));
    // There are three forms: raw bytes are moved in as octet-stream, JSON text the service wrote
    // is copied, and a Json value is serialised here.
    if (Bytes* bytes = std::get_if<Bytes>(&answer.value)) {
        response.content_type = "application/octet-stream";
        response.body = std::move(*bytes);
    } else if (const JsonText* json_text = std::get_if<JsonText>(&answer.value)) {
        // Written by the service itself; it goes out as it is.
        response.content_type = "application/json";
        response.body = bytes_of(json_text->text);
    } else {
        response.content_type = "application/json";
        std::string text;
        try {
            text = std::get<Json>(answer.value).dump();
        } catch (const Json::exception& error) {
            // A result that cannot be written as JSON becomes a failure with the writer's text.
            response.status = 500;
            text = Json(error.what()).dump();
        }
        response.body = bytes_of(text);
    }
    return response;
}

// An answer too large to write in the memory left (the JSON text of a huge result) fails its
// call, rather than the thread that answers.
SchemeResponse answer_response(Answer answer)
{
    try {
        return written_answer(std::move(answer));
    } catch (const std::bad_alloc&) {
        SchemeResponse response;
        response.status = 500;
        response.headers.emplace_back("Access-Control-Allow-Origin", std::string(kPageOrigin));
        response.content_type = "application/json";
        // A fixed literal that is already a JSON string, so this reply needs no serialisation.
        const std::string text = R"("the host has not enough memory to write this call's answer")";
        response.body.assign(text.begin(), text.end());
        return response;
    }
}

SchemeResponse unreadable_call(const std::string& why)
{
    return answer_response(Answer::failure(why));
}

}

SchemeResponse serve_page_request(const std::string& url, const PageAssetTable& assets,
                                  std::string_view content_security_policy)
{
    std::string path = url.substr(0, url.find_first_of("?#"));
    path = path.starts_with(kPageOrigin) ? path.substr(kPageOrigin.size()) : std::string();

    SchemeResponse response;
    response.headers.emplace_back("Access-Control-Allow-Origin", std::string(kPageOrigin));
    response.headers.emplace_back("Content-Security-Policy", std::string(content_security_policy));
    Result<PageAsset> asset = resolve_page_asset(path, assets);
    if (asset) {
        response.status = 200;
        response.content_type = asset.value().content_type;
        response.body = std::move(asset).value().bytes;
    } else {
        // A failed lookup still carries the content security policy and answers with the
        // resolver's text.
        response.status = 500;
        response.content_type = "text/plain";
        response.body.assign(asset.error().begin(), asset.error().end());
    }
    return response;
}

std::optional<UnreadCall> read_command_headers(SchemeRequest request, SchemeReply reply)
{
    // The checks run in the order method, invoke key, origin, content type; only the first that
    // fails is reported.
    if (request.method != "POST") {
        reply(unreadable_call("host calls are sent with POST, not " + request.method));
        return std::nullopt;
    }
    auto key = request.headers.find(std::string(kInvokeKeyHeader));
    if (key == request.headers.end()) {
        reply(unreadable_call("the call carries no invoke key"));
        return std::nullopt;
    }
    auto origin = request.headers.find("origin");
    if (origin == request.headers.end()) {
        reply(unreadable_call("the call carries no origin"));
        return std::nullopt;
    }
    // A missing content type counts as empty and is refused; starts_with lets parameters follow,
    // as in "application/json; charset=utf-8".
    std::string content_type = request.headers.contains("content-type") ? request.headers["content-type"] : "";
    bool raw_bytes = content_type.starts_with("application/octet-stream");
    if (!raw_bytes && !content_type.starts_with("application/json")) {
        reply(unreadable_call("the call's body is neither JSON nor raw bytes"));
        return std::nullopt;
    }

    HostCall call;
    std::string encoded = request.uri.starts_with(kCommandEndpoint)
                              ? request.uri.substr(kCommandEndpoint.size())
                              : std::string();
    call.command_key = percent_decode(encoded.substr(0, encoded.find_first_of("?#")));
    call.origin = origin->second;
    // The origin and the key are copied out before the transport headers are erased below, so the
    // service sees only the page's own headers.
    std::string invoke_key = key->second;
    for (const char* transport : {"qvx-invoke-key", "content-type", "origin"})
        request.headers.erase(transport);
    call.headers = std::move(request.headers);
    UnreadBody body{std::move(request.body), std::move(request.read_body), std::move(request.read_short_body), raw_bytes};
    // Every answer the service gives goes through answer_response before it reaches reply.
    Responder responder([reply = std::move(reply)](Answer answer) { reply(answer_response(std::move(answer))); });
    return UnreadCall{std::move(call), std::move(invoke_key), std::move(body), std::move(responder)};
}

bool take_short_body(UnreadBody& body, std::size_t limit)
{
    // A body that is already in memory is taken only if it fits; nothing is moved.
    if (!body.read)
        return body.bytes.size() <= limit;
    if (!body.read_short)
        return false;
    // An empty result means the body could not be had at once within limit; on success both
    // readers are cleared, so read_command_arguments uses the bytes as they are.
    std::optional<Bytes> bytes = body.read_short(limit);
    if (!bytes)
        return false;
    body.bytes = std::move(*bytes);
    body.read = nullptr;
    body.read_short = nullptr;
    return true;
}

bool read_command_arguments(UnreadBody body, AdmittedCall& admitted)
{
    const Responder& responder = admitted.responder();
    // A body the host has no memory left for (a backup of a database larger than the machine
    // holds) fails this call alone, with a text the page can show.
    try {
        if (body.read) {
            Result<Bytes> read = body.read(kLargestCallBody);
            if (!read) {
                responder.reject("the call's body could not be read: " + read.error());
                return false;
            }
            body.bytes = std::move(read).value();
        }
        // This second check also covers bodies that arrived in memory and skipped the read above.
        if (body.bytes.size() > kLargestCallBody) {
            responder.reject("the call's body could not be read: " + too_long_body_text(kLargestCallBody));
            return false;
        }
        HostCall& call = admitted.call();
        if (body.raw_bytes) {
            call.arguments = std::move(body.bytes);
            return true;
        }
        // The JSON text is parsed in place from the byte buffer, through a view with no copy.
        Result<Json> arguments =
            parse_page_json(std::string_view(reinterpret_cast<const char*>(body.bytes.data()), body.bytes.size()));
        if (!arguments) {
            responder.reject("the call's body " + arguments.error());
            return false;
        }
        call.arguments = std::move(arguments).value();
        return true;
    } catch (const std::bad_alloc&) {
        // The body's buffer is released first, so the refusal text has memory to be built in.
        body = {};
        responder.reject("the host has not enough memory to read the call's body");
        return false;
    }
}

void serve_command_request(SchemeRequest request, SchemeReply reply, CommandDispatcher& dispatcher)
{
    std::optional<UnreadCall> unread = read_command_headers(std::move(request), std::move(reply));
    if (!unread)
        return;
    // Admission comes before any read of the body, so a refused call never has its body read;
    // read_command_arguments answers its own failures.
    std::optional<AdmittedCall> admitted =
        dispatcher.admit_host_call(std::move(unread->call), unread->invoke_key, std::move(unread->responder));
    if (admitted && read_command_arguments(std::move(unread->body), *admitted))
        dispatcher.dispatch_admitted(std::move(*admitted));
}

}
