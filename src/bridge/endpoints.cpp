#include "bridge/endpoints.h"

#include "shell/page_json.h"

#include <cctype>

#include "base/brotli.h"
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

std::string bridge_script(const std::string& invoke_key)
{
    static constexpr std::string_view script = R"JS((() => {
  // Everything the bridge uses is taken here, before any page script runs, and called only
  // through these references: a page script that replaces window.fetch, Headers, JSON or a
  // prototype method afterwards never sees the key or the arguments.
  const invokeKey = "@KEY@";
  const endpoint = "@ENDPOINT@";
  // The web-process extension's way into the host, where the web process loaded it. It is taken
  // off the global object here, so that no other script can reach it.
  const hostCall = typeof window.@FUNCTION@ === "function" ? window.@FUNCTION@ : undefined;
  delete window.@FUNCTION@;
  const call = Function.prototype.call.bind(Function.prototype.call);
  const fetch = window.fetch.bind(window);
  const Headers = window.Headers;
  const setHeader = Headers.prototype.set;
  const forEachHeader = Headers.prototype.forEach;
  const responseOk = Object.getOwnPropertyDescriptor(Response.prototype, "ok").get;
  const responseHeaders = Object.getOwnPropertyDescriptor(Response.prototype, "headers").get;
  const responseText = Response.prototype.text;
  const responseBytes = Response.prototype.arrayBuffer;
  const getHeader = Headers.prototype.get;
  const startsWith = String.prototype.startsWith;
  const PromiseType = Promise;
  const then = Promise.prototype.then;
  const TypeErrorType = TypeError;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const encodeComponent = encodeURIComponent;
  const ArrayBufferType = ArrayBuffer;
  const isView = ArrayBuffer.isView;
  const isArray = Array.isArray;
  const objectKeys = Object.keys;
  const fromEntries = Object.fromEntries;
  const arrayFrom = Array.from;
  const Bytes = Uint8Array;
  const MapType = Map;
  const mapGet = Map.prototype.get;
  const mapSet = Map.prototype.set;
  const mapSize = Object.getOwnPropertyDescriptor(Map.prototype, "size").get;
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
  // Whether JSON.stringify writes the value as the host reads it without the replacer above,
  // which costs a call for every value: no map, no bytes and no toJSON (which may answer either)
  // anywhere in it. Past 32 levels the replacer is used rather than looking further.
  const plainJson = (value, depth) => {
    if (value === null || typeof value !== "object") return true;
    if (depth > 32 || value instanceof MapType || isBytes(value) || typeof value.toJSON === "function") return false;
    if (isArray(value)) {
      for (let i = 0; i < value.length; i++) if (!plainJson(value[i], depth + 1)) return false;
      return true;
    }
    const keys = objectKeys(value);
    for (let i = 0; i < keys.length; i++) if (!plainJson(value[keys[i]], depth + 1)) return false;
    return true;
  };
  const jsonText = (args) => {
    const value = args === undefined ? {} : args;
    return plainJson(value, 0) ? stringify(value) : stringify(value, toWire);
  };
  // Each command's address, encoded once: a page calls a handful of commands many times.
  const addresses = new MapType();
  const addressOf = (command) => {
    let address = call(mapGet, addresses, command);
    if (address === undefined) {
      address = encodeComponent(command);
      if (call(mapSize, addresses) < 256) call(mapSet, addresses, command, address);
    }
    return address;
  };

  function invokeThroughExtension(command, args, options) {
    const address = addressOf(command);
    let headers = null;
    if (options && options.headers) {
      // Read through a Headers object, which checks names and values as a fetch does.
      headers = [];
      call(forEachHeader, new Headers(options.headers), (value, name) => {
        defineProperty(headers, headers.length, { value: name, writable: true, enumerable: true, configurable: true });
        defineProperty(headers, headers.length, { value, writable: true, enumerable: true, configurable: true });
      });
    }
    const rawBytes = isBytes(args);
    const body = !rawBytes ? jsonText(args) : isView(args) ? bytesOf(args) : args;
    return new PromiseType((resolve, reject) => {
      hostCall(address, headers, body, rawBytes, (ok, kind, value) => {
        // Kinds: 0 JSON text, 1 an ArrayBuffer, 2 a text as it is, 3 a call the host dropped.
        if (kind === 3) {
          reject(new TypeErrorType("Load failed"));
          return;
        }
        let answer = value;
        if (kind === 0) {
          try {
            answer = parse(value);
          } catch (error) {
            reject(error);
            return;
          }
        }
        if (ok) resolve(answer);
        else reject(answer);
      });
    });
  }

  function invokeThroughFetch(command, args, options) {
    const address = addressOf(command);
    const headers = new Headers(options && options.headers ? options.headers : undefined);
    call(setHeader, headers, "Qvx-Invoke-Key", invokeKey);
    let body;
    if (isBytes(args)) {
      call(setHeader, headers, "Content-Type", "application/octet-stream");
      body = args;
    } else {
      call(setHeader, headers, "Content-Type", "application/json");
      body = jsonText(args);
    }
    // No prototype: fetch reads members it is not given, and a getter a page script put on
    // Object.prototype would receive the request's headers.
    const sent = fetch(endpoint + address, { __proto__: null, method: "POST", headers, body });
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

  const invoke = hostCall ? invokeThroughExtension : invokeThroughFetch;
  defineProperty(window, "hostBridge", {
    // No options object of the bridge's own: reading `headers` off an empty object would reach a
    // getter a page script put on Object.prototype.
    value: freeze({ invoke: (command, args = {}, options = undefined) => invoke(command, args, options) }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
)JS";
    std::string text(script);
    auto replace_all = [&text](std::string_view placeholder, std::string_view value) {
        for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
            text.replace(at, placeholder.size(), value);
    };
    replace_all("@KEY@", invoke_key);
    replace_all("@ENDPOINT@", kCommandEndpoint);
    replace_all("@FUNCTION@", kHostCallFunction);
    return text;
}

}
