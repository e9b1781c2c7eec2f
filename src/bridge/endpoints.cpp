#include "bridge/endpoints.h"

#include "shell/page_json.h"

namespace qvx {
namespace {

SchemeResponse answer_response(const Answer& answer)
{
    SchemeResponse response;
    response.status = answer.ok ? 200 : 500;
    response.headers.emplace_back("Access-Control-Allow-Origin", std::string(kPageOrigin));
    if (const Bytes* bytes = std::get_if<Bytes>(&answer.value)) {
        response.content_type = "application/octet-stream";
        response.body = *bytes;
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

SchemeResponse serve_page_request(const std::string& url, const PageAssetTable& assets)
{
    std::string path = url.substr(0, url.find_first_of("?#"));
    path = path.starts_with(kPageOrigin) ? path.substr(kPageOrigin.size()) : std::string();

    SchemeResponse response;
    response.headers.emplace_back("Access-Control-Allow-Origin", std::string(kPageOrigin));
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

std::optional<ReadCall> read_command_request(SchemeRequest request, SchemeReply reply)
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

    HostCall call;
    std::string encoded = request.uri.starts_with(kCommandEndpoint)
                              ? request.uri.substr(kCommandEndpoint.size())
                              : std::string();
    call.command_key = percent_decode(encoded.substr(0, encoded.find_first_of("?#")));
    call.origin = origin->second;

    if (request.read_body)
        request.body = request.read_body();
    std::string content_type = request.headers.contains("content-type") ? request.headers["content-type"] : "";
    if (content_type.starts_with("application/octet-stream")) {
        call.arguments = std::move(request.body);
    } else if (content_type.starts_with("application/json")) {
        Result<Json> arguments = parse_page_json(
            std::string_view(reinterpret_cast<const char*>(request.body.data()), request.body.size()));
        if (!arguments) {
            reply(unreadable_call("the call's body " + arguments.error()));
            return std::nullopt;
        }
        call.arguments = std::move(arguments).value();
    } else {
        reply(unreadable_call("the call's body is neither JSON nor raw bytes"));
        return std::nullopt;
    }

    std::string invoke_key = key->second;
    for (const char* transport : {"qvx-invoke-key", "content-type", "origin"})
        request.headers.erase(transport);
    call.headers = std::move(request.headers);

    Responder responder([reply = std::move(reply)](Answer answer) { reply(answer_response(answer)); });
    return ReadCall{std::move(call), std::move(invoke_key), std::move(responder)};
}

void serve_command_request(SchemeRequest request, SchemeReply reply, CommandDispatcher& dispatcher)
{
    std::optional<ReadCall> read = read_command_request(std::move(request), std::move(reply));
    if (read)
        dispatcher.dispatch_host_call(std::move(read->call), read->invoke_key, std::move(read->responder));
}

std::string bridge_script(const std::string& invoke_key)
{
    static constexpr std::string_view script = R"JS((() => {
  const invokeKey = "@KEY@";
  const endpoint = "@ENDPOINT@";
  const isBytes = (value) => value instanceof ArrayBuffer || ArrayBuffer.isView(value);
  // Maps travel as objects and byte buffers nested in arguments as arrays of numbers.
  const toWire = (_key, value) => {
    if (value instanceof Map) return Object.fromEntries(value);
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
    if (ArrayBuffer.isView(value) && !(value instanceof DataView))
      return Array.from(new Uint8Array(value.buffer, value.byteOffset, value.byteLength));
    return value;
  };
  async function invoke(command, args = {}, options = {}) {
    const headers = new Headers(options && options.headers ? options.headers : {});
    headers.set("Qvx-Invoke-Key", invokeKey);
    let body;
    if (isBytes(args)) {
      headers.set("Content-Type", "application/octet-stream");
      body = args;
    } else {
      headers.set("Content-Type", "application/json");
      body = JSON.stringify(args === undefined ? {} : args, toWire);
    }
    const response = await fetch(endpoint + encodeURIComponent(command), {
      method: "POST",
      headers,
      body,
    });
    const type = response.headers.get("Content-Type") || "";
    const value = type.startsWith("application/octet-stream")
      ? await response.arrayBuffer()
      : JSON.parse(await response.text());
    if (response.ok) return value;
    throw value;
  }
  Object.defineProperty(window, "hostBridge", {
    value: Object.freeze({ invoke }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
)JS";
    std::string text(script);
    text.replace(text.find("@KEY@"), 5, invoke_key);
    text.replace(text.find("@ENDPOINT@"), 10, std::string(kCommandEndpoint));
    return text;
}

}
