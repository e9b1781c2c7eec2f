#include "bridge/endpoints.h"

#include "shell/page_json.h"

#include "base/text_encoding.h"

namespace qvx {
namespace {

// Takes the answer's bytes rather than copying them: a copy of a large answer costs as much as
// handing it to the page.
SchemeResponse answer_response(Answer answer)
{
    SchemeResponse response;
    response.status = answer.ok ? 200 : 500;
    response.headers.emplace_back("Access-Control-Allow-Origin", std::string(kPageOrigin));
    if (Bytes* bytes = std::get_if<Bytes>(&answer.value)) {
        response.content_type = "application/octet-stream";
        response.body = std::move(*bytes);
    } else if (const JsonText* json_text = std::get_if<JsonText>(&answer.value)) {
        // Written by the service itself; it goes out as it is.
        response.content_type = "application/json";
        response.body.assign(json_text->text.begin(), json_text->text.end());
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
        response.body.assign(text.begin(), text.end());
    }
    return response;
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
        response.status = 500;
        response.content_type = "text/plain";
        response.body.assign(asset.error().begin(), asset.error().end());
    }
    return response;
}

std::optional<UnreadCall> read_command_headers(SchemeRequest request, SchemeReply reply)
{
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
    std::string content_type = request.headers.contains("content-type") ? request.headers["content-type"] : "";
    bool raw_bytes = content_type.starts_with("application/octet-stream");
    if (!raw_bytes && !content_type.starts_with("application/json")) {
        reply(unreadable_call("the call's body is neither JSON nor raw bytes"));
        return std::nullopt;
    }

    UnreadCall unread;
    std::string encoded = request.uri.starts_with(kCommandEndpoint)
                              ? request.uri.substr(kCommandEndpoint.size())
                              : std::string();
    unread.call.command_key = percent_decode(encoded.substr(0, encoded.find_first_of("?#")));
    unread.call.origin = origin->second;
    unread.invoke_key = key->second;
    unread.raw_bytes = raw_bytes;
    for (const char* transport : {"qvx-invoke-key", "content-type", "origin"})
        request.headers.erase(transport);
    unread.call.headers = std::move(request.headers);
    unread.body = std::move(request.body);
    unread.read_body = std::move(request.read_body);
    unread.read_short_body = std::move(request.read_short_body);
    unread.reply = std::move(reply);
    return unread;
}

bool take_short_body(UnreadCall& unread, std::size_t limit)
{
    if (!unread.read_body)
        return unread.body.size() <= limit;
    if (!unread.read_short_body)
        return false;
    std::optional<Bytes> body = unread.read_short_body(limit);
    if (!body)
        return false;
    unread.body = std::move(*body);
    unread.read_body = nullptr;
    unread.read_short_body = nullptr;
    return true;
}

std::optional<ReadCall> read_command_body(UnreadCall unread)
{
    if (unread.read_body) {
        Result<Bytes> body = unread.read_body();
        if (!body) {
            unread.reply(unreadable_call("the call's body could not be read: " + body.error()));
            return std::nullopt;
        }
        unread.body = std::move(body).value();
    }
    HostCall& call = unread.call;
    if (unread.raw_bytes) {
        call.arguments = std::move(unread.body);
    } else {
        Result<Json> arguments = parse_page_json(
            std::string_view(reinterpret_cast<const char*>(unread.body.data()), unread.body.size()));
        if (!arguments) {
            unread.reply(unreadable_call("the call's body " + arguments.error()));
            return std::nullopt;
        }
        call.arguments = std::move(arguments).value();
    }

    Responder responder([reply = std::move(unread.reply)](Answer answer) { reply(answer_response(std::move(answer))); });
    return ReadCall{std::move(call), std::move(unread.invoke_key), std::move(responder)};
}

void serve_command_request(SchemeRequest request, SchemeReply reply, CommandDispatcher& dispatcher)
{
    std::optional<UnreadCall> unread = read_command_headers(std::move(request), std::move(reply));
    if (!unread || !dispatcher.admits(unread->invoke_key))
        return;
    std::optional<ReadCall> read = read_command_body(std::move(*unread));
    if (read)
        dispatcher.dispatch_host_call(std::move(read->call), read->invoke_key, std::move(read->responder));
}

}
