#include "bridge/endpoints.h"

#include "shell/page_json.h"

#include <cctype>

#include "base/brotli.h"
#include "base/text_encoding.h"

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

std::string page_content_security_policy(const std::vector<std::string>& connect_sources)
{
    const std::string self(kPageOrigin);
    std::string connect = "'self' " + std::string(kCommandEndpoint.substr(0, kCommandEndpoint.size() - 1));
    for (const std::string& source : connect_sources)
        connect += " " + source;
    // 'self' is spelled out beside the origin: custom schemes are matched by 'self' only in
    // newer engines. Inline styles are allowed because style attributes and the styles that
    // print and PDF libraries write cannot run code; inline scripts are not.
    return "default-src 'self' " + self + "; script-src 'self' " + self + "; style-src 'self' " + self +
           " 'unsafe-inline'; img-src 'self' " + self + " data: blob:; font-src 'self' " + self +
           " data:; connect-src " + connect + "; frame-src 'self' " + self + " blob: data:; worker-src 'self' " +
           self + " blob:; object-src 'none'; base-uri 'self'; form-action 'self'";
}

std::vector<std::string> page_connect_sources(const PageAssetTable& assets)
{
    std::vector<std::string> sources;
    const std::string_view* compressed = assets.find(std::string(kConnectSourcesAsset));
    Bytes text;
    if (!compressed || !brotli_decompress(*compressed, text))
        return sources;
    std::string_view rest(reinterpret_cast<const char*>(text.data()), text.size());
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        constexpr std::string_view scheme = "https://";
        if (!line.starts_with(scheme) || line.size() == scheme.size())
            continue;
        bool plain_origin = true;
        for (char c : line.substr(scheme.size()))
            plain_origin = plain_origin && (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':');
        if (plain_origin)
            sources.emplace_back(line);
    }
    return sources;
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
    unread.reply = std::move(reply);
    return unread;
}

std::optional<ReadCall> read_command_body(UnreadCall unread)
{
    if (unread.read_body)
        unread.body = unread.read_body();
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

    Responder responder([reply = std::move(unread.reply)](Answer answer) { reply(answer_response(answer)); });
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

std::string bridge_script(const std::string& invoke_key)
{
    static constexpr std::string_view script = R"JS((() => {
  // Everything the bridge uses is taken here, before any page script runs, and called only
  // through these references: a page script that replaces window.fetch, Headers, JSON or a
  // prototype method afterwards never sees the key or the arguments.
  const invokeKey = "@KEY@";
  const endpoint = "@ENDPOINT@";
  const call = Function.prototype.call.bind(Function.prototype.call);
  const fetch = window.fetch.bind(window);
  const Headers = window.Headers;
  const setHeader = Headers.prototype.set;
  const responseOk = Object.getOwnPropertyDescriptor(Response.prototype, "ok").get;
  const responseHeaders = Object.getOwnPropertyDescriptor(Response.prototype, "headers").get;
  const responseText = Response.prototype.text;
  const responseBytes = Response.prototype.arrayBuffer;
  const getHeader = Headers.prototype.get;
  const startsWith = String.prototype.startsWith;
  const then = Promise.prototype.then;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const encodeComponent = encodeURIComponent;
  const ArrayBufferType = ArrayBuffer;
  const isView = ArrayBuffer.isView;
  const fromEntries = Object.fromEntries;
  const arrayFrom = Array.from;
  const Bytes = Uint8Array;
  const MapType = Map;
  const DataViewType = DataView;
  const freeze = Object.freeze;
  const defineProperty = Object.defineProperty;
  const bufferOf = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(Uint8Array.prototype), "buffer").get;
  const offsetOf = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(Uint8Array.prototype), "byteOffset").get;
  const lengthOf = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(Uint8Array.prototype), "byteLength").get;
  const viewBuffer = Object.getOwnPropertyDescriptor(DataView.prototype, "buffer").get;
  const viewOffset = Object.getOwnPropertyDescriptor(DataView.prototype, "byteOffset").get;
  const viewLength = Object.getOwnPropertyDescriptor(DataView.prototype, "byteLength").get;

  const isBytes = (value) => value instanceof ArrayBufferType || isView(value);
  const bytesOf = (view) =>
    view instanceof DataViewType
      ? new Bytes(call(viewBuffer, view), call(viewOffset, view), call(viewLength, view))
      : new Bytes(call(bufferOf, view), call(offsetOf, view), call(lengthOf, view));
  // Maps travel as objects and byte buffers nested in arguments as arrays of numbers.
  const toWire = (_key, value) => {
    if (value instanceof MapType) return fromEntries(value);
    if (value instanceof ArrayBufferType) return arrayFrom(new Bytes(value));
    if (isView(value) && !(value instanceof DataViewType)) return arrayFrom(bytesOf(value));
    return value;
  };
  function invoke(command, args = {}, options = {}) {
    const headers = new Headers(options && options.headers ? options.headers : {});
    call(setHeader, headers, "Qvx-Invoke-Key", invokeKey);
    let body;
    if (isBytes(args)) {
      call(setHeader, headers, "Content-Type", "application/octet-stream");
      body = args;
    } else {
      call(setHeader, headers, "Content-Type", "application/json");
      body = stringify(args === undefined ? {} : args, toWire);
    }
    // No prototype: fetch reads members it is not given, and a getter a page script put on
    // Object.prototype would receive the request's headers.
    const sent = fetch(endpoint + encodeComponent(command), { __proto__: null, method: "POST", headers, body });
    return call(then, sent, (response) => {
      const type = call(getHeader, call(responseHeaders, response), "Content-Type") || "";
      const ok = call(responseOk, response);
      const read = call(startsWith, type, "application/octet-stream")
        ? call(responseBytes, response)
        : call(then, call(responseText, response), parse);
      return call(then, read, (value) => {
        if (ok) return value;
        throw value;
      });
    });
  }
  defineProperty(window, "hostBridge", {
    value: freeze({ invoke }),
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
