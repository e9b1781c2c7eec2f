#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "platform/sealed_memfd.h"

typedef struct _GVariant GVariant;
typedef struct _GUnixFDList GUnixFDList;

namespace qvx {

// The form in which a host call and its answer travel between the web-process extension and
// the host as user messages. Both sides are built from this one file, so they cannot drift.
//
// A body travels inline in the message up to kInlineBodyLimit bytes; a larger one as a sealed
// memory file in the message's descriptor list, which costs two system calls and no copy
// through the message channel.

inline constexpr char kHostCallMessageName[] = "qvx.host-call";
inline constexpr std::size_t kInlineBodyLimit = 32 * 1024;

// What an answer's body is, so that the page reads it the way the host meant it.
enum class AnswerKind : std::uint32_t {
    Json = 0,   // JSON text, parsed into the page's value
    Bytes = 1,  // raw bytes, an ArrayBuffer in the page
    Text = 2,   // a plain text handed over as it is: the host's refusal of a malformed message
};

// A body as it travels: inline bytes, or a memory file holding `size` bytes (a sealed one of
// exactly that size; a call's may also be one its sender reuses, see check_call_memfd).
struct WireBody {
    Bytes inline_bytes;
    UniqueFd memfd;
    std::uint64_t size = 0;

    // Inline when small, a sealed memory file otherwise.
    static Result<WireBody> holding(const void* data, std::size_t size);
    bool in_memfd() const { return memfd.valid(); }
    // The body's bytes: the inline ones, or a copy out of the memory file. A body of more than
    // `limit` bytes is refused before anything is allocated for it, whatever size the memory
    // file declares.
    Result<Bytes> read(std::size_t limit) const;
};

struct HostCallRequestWire {
    std::string command_address;  // the command key, percent-encoded as the bridge script does
    std::string origin;           // the calling frame's origin, told by the extension
    std::string invoke_key;
    bool raw_bytes = false;       // the body is raw bytes rather than JSON text
    std::vector<std::pair<std::string, std::string>> headers;  // the page's own request headers
    WireBody body;
    // A memory file the extension reuses, lent with the call for the host to write a large
    // answer into: the extension's memory already holds its pages. Absent when none was free.
    UniqueFd answer_file;
};

struct HostCallAnswerWire {
    bool ok = true;
    AnswerKind kind = AnswerKind::Json;
    WireBody body;
    // The body is in the answer file the call lent, which is not sealed against its maker: the
    // extension copies it out before the file is lent again.
    bool in_answer_file = false;
};

// The message parameters for a call or an answer; a body in a memory file is appended to `fds`
// and named by its index there.
GVariant* host_call_request_parameters(const HostCallRequestWire& request, GUnixFDList* fds);
GVariant* host_call_answer_parameters(const HostCallAnswerWire& answer, GUnixFDList* fds);

// Reads a call or an answer back. Refuses parameters of another form, a descriptor index that
// names none, an inline body whose length is not the size given, and a memory file that is not
// sealed against changes or whose size is not the size given; a call's memory file may instead
// be a reused one that holds at least that size (check_call_memfd), as may an answer's that is
// in the call's answer file; a call's answer file must be a reused one. `fds` may be null.
Result<HostCallRequestWire> read_host_call_request(GVariant* parameters, GUnixFDList* fds);
Result<HostCallAnswerWire> read_host_call_answer(GVariant* parameters, GUnixFDList* fds);

}
