#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "base/result.h"

typedef struct _GInputStream GInputStream;

namespace qvx {

// A request's body as the web engine hands it over: a stream over the request's data, which
// is in its memory. The start of it may be read first, to see whether the body is short.
class BodyStream {
public:
    explicit BodyStream(GInputStream* stream);
    ~BodyStream();
    BodyStream(const BodyStream&) = delete;
    BodyStream& operator=(const BodyStream&) = delete;

    // The whole body when it ends within `limit` bytes; otherwise what was read is kept for
    // read_rest, as is the error of a read that failed.
    std::optional<Bytes> read_short(std::size_t limit);

    // The whole body, with whatever read_short took of its start, when it holds at most `limit`
    // bytes. Reading stops as soon as it is found to hold more, so no more than `limit` + 1
    // bytes of it are ever held.
    Result<Bytes> read_rest(std::size_t limit);

private:
    GInputStream* m_stream;
    Bytes m_start;
    std::optional<std::string> m_error;
};

}
