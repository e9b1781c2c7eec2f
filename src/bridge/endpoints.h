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

// The largest body a host call may carry: 2 GiB. The largest body the page sends is a whole
// database, written to a file by a backup or over the database by a restore; with a photo of
// about 30 KB a student (the admission form's 300 px JPEG, as a data URL) 2 GiB holds some
// 60,000 students, decades of admissions. A JSON body is the text of one script string, which
// the web engine holds to 2^31 - 1 characters anyway. A longer body is refused without being
// read further, and a memory file that declares more is refused before anything is allocated.
inline constexpr std::size_t kLargestCallBody = std::size_t(2) << 30;

// A call's body as its request holds it, still to be read.
struct UnreadBody {
    Bytes bytes;  // the body, when it came in memory with the headers
    std::function<Result<Bytes>(std::size_t limit)> read;               // as `read_body` in `SchemeRequest`
    std::function<std::optional<Bytes>(std::size_t limit)> read_short;  // as `read_short_body` there
    bool raw_bytes = false;  // the body is raw bytes rather than JSON
};

// A call whose headers have been read; its body is still to be read.
struct UnreadCall {
    HostCall call;  // the command key, the origin and the page's own headers
    std::string invoke_key;
    UnreadBody body;
    Responder responder;  // finishes the request with the answer
};

// Reads what a call's headers say, which is quick: it runs where the request arrives, so that
// the dispatcher can admit or refuse the call before any of its body is read. A call whose
// headers cannot be read is answered through `reply` at once, and nothing is returned.
std::optional<UnreadCall> read_command_headers(SchemeRequest request, SchemeReply reply);

// Takes the body into `body.bytes` here and now, where it is in memory already or can be read
// at once, when it holds at most `limit` bytes: answers whether it did.
bool take_short_body(UnreadBody& body, std::size_t limit);

// Reads and parses an admitted call's body into its arguments, which takes seconds for a body
// of many megabytes, so this runs off the main thread unless take_short_body took the body. A
// body that cannot be read, holds more than kLargestCallBody bytes, is not valid JSON or does
// not fit in the memory the host has left is answered with the failure through the call's
// responder, and false is returned.
bool read_command_arguments(UnreadBody body, AdmittedCall& admitted);

// Reads a call and hands it to the dispatcher in one go; calls `reply` once with the answer
// (never, for a call with a wrong invoke key). A call its headers refuse has no byte of its body
// read.
void serve_command_request(SchemeRequest request, SchemeReply reply, CommandDispatcher& dispatcher);

}
