#include "bridge/endpoints.h"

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

void serve_command_request(SchemeRequest request, SchemeReply reply, CommandDispatcher& dispatcher)
{
    if (request.method != "POST") {
        reply(unreadable_call("host calls are sent with POST, not " + request.method));
        return;
    }
    auto key = request.headers.find(std::string(kInvokeKeyHeader));
    if (key == request.headers.end()) {
        reply(unreadable_call("the call carries no invoke key"));
        return;
    }
    auto origin = request.headers.find("origin");
    if (origin == request.headers.end()) {
        reply(unreadable_call("the call carries no origin"));
        return;
    }

    HostCall call;
    std::string encoded = request.uri.starts_with(kCommandEndpoint)
                              ? request.uri.substr(kCommandEndpoint.size())
                              : std::string();
    call.command_key = percent_decode(encoded.substr(0, encoded.find_first_of("?#")));
    call.origin = origin->second;

    std::string content_type = request.headers.contains("content-type") ? request.headers["content-type"] : "";
    if (content_type.starts_with("application/octet-stream")) {
        call.arguments = std::move(request.body);
    } else if (content_type.starts_with("application/json")) {
        Json arguments = Json::parse(request.body.begin(), request.body.end(), nullptr, false);
        if (arguments.is_discarded()) {
            reply(unreadable_call("the call's body is not valid JSON"));
            return;
        }
        call.arguments = std::move(arguments);
    } else {
        reply(unreadable_call("the call's body is neither JSON nor raw bytes"));
        return;
    }

    std::string invoke_key = key->second;
    for (const char* transport : {"qvx-invoke-key", "content-type", "origin"})
        request.headers.erase(transport);
    call.headers = std::move(request.headers);

    Responder responder([reply = std::move(reply)](Answer answer) { reply(answer_response(answer)); });
    dispatcher.dispatch_host_call(std::move(call), invoke_key, std::move(responder));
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
