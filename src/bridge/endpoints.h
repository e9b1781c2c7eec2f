#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/dispatcher.h"
#include "bridge/page_assets.h"
#include "platform/host_call_transport.h"
#include "platform/platform.h"

namespace qvx {

// The page origin: a scheme of the host's own, registered as secure, so that the page is a
// secure context with a stable origin that no other process can reach.
inline constexpr std::string_view kPageScheme = "qvx";
inline constexpr std::string_view kPageOrigin = "qvx://localhost";
// The command endpoint that `hostBridge` posts to.
inline constexpr std::string_view kCommandScheme = "qvx-ipc";
inline constexpr std::string_view kCommandEndpoint = "qvx-ipc://localhost/";

// Answers a request of the web view to the page origin from the asset table, every answer
// under the page's content security policy.
SchemeResponse serve_page_request(const std::string& url, const PageAssetTable& assets,
                                  std::string_view content_security_policy);

// A call whose headers have been read; its body is still to be read.
struct UnreadCall {
    Bytes body;
    std::function<Result<Bytes>()> read_body;  // as in `SchemeRequest`
    std::function<std::optional<Bytes>(std::size_t limit)> read_short_body;  // as in `SchemeRequest`
    HostCall call;  // the command key, the origin and the page's own headers
    std::string invoke_key;
    bool raw_bytes = false;  // the body is raw bytes rather than JSON
    SchemeReply reply;
};

// A call read from its request, for the dispatcher; the responder finishes the request.
struct ReadCall {
    HostCall call;
    std::string invoke_key;
    Responder responder;
};

// Reads what a call's headers say, which is quick: it runs where the request arrives, so that
// a call its headers refuse holds nothing and costs no read of its body. Such a call is
// answered through `reply` at once, and nothing is returned.
std::optional<UnreadCall> read_command_headers(SchemeRequest request, SchemeReply reply);

// Reads and parses a call's body, which takes seconds for a body of many megabytes, so this
// runs off the main thread. A body that cannot be read is answered at once, and nothing is
// returned.
std::optional<ReadCall> read_command_body(UnreadCall unread);

// Takes the call's body into `unread.body` here and now, where it is in memory already or can
// be read at once, when it holds at most `limit` bytes: answers whether it did.
bool take_short_body(UnreadCall& unread, std::size_t limit);

// Reads a call and hands it to the dispatcher in one go; calls `reply` once with the answer
// (never, for a call with a wrong invoke key, whose body is then not read at all).
void serve_command_request(SchemeRequest request, SchemeReply reply, CommandDispatcher& dispatcher);

}
