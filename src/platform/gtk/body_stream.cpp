/*
 * Reads a request body from a GInputStream it holds a reference to. It first takes a short probe
 * of at most limit + 1 bytes and then, if needed, the rest, carrying the probe's bytes and any
 * error from the first call to the second.
 */
#include "platform/gtk/body_stream.h"

#include <gio/gio.h>

#include <algorithm>

#include "platform/host_call_transport.h"

namespace qvx {

BodyStream::BodyStream(GInputStream* stream) : m_stream(stream)
{
    g_object_ref(stream);
}

BodyStream::~BodyStream()
{
    g_object_unref(m_stream);
}

std::optional<Bytes> BodyStream::read_short(std::size_t limit)
{
    m_start.resize(limit + 1);
    gsize read = 0;
    GError* error = nullptr;
    gboolean whole = g_input_stream_read_all(m_stream, m_start.data(), m_start.size(), &read, nullptr, &error);
    m_start.resize(read);
    if (!whole) {
        m_error = error ? error->message : "unknown";
        g_clear_error(&error);
        return std::nullopt;
    }
    // Filling all limit + 1 bytes shows the body is longer; those bytes stay in m_start for
    // read_rest.
    if (read > limit)
        return std::nullopt;
    return std::move(m_start);
}

Result<Bytes> BodyStream::read_rest(std::size_t limit)
{
    if (m_error)
        return Error{*m_error};
    Bytes body = std::move(m_start);
    std::uint8_t buffer[1 << 16];
    for (;;) {
        // With limit 10 and 8 bytes held, a 64 KiB read adds only 3, and the next pass sees 11 >
        // 10 and stops.
        if (body.size() > limit)
            return Error{too_long_body_text(limit)};
        GError* error = nullptr;
        gssize read = g_input_stream_read(m_stream, buffer, sizeof buffer, nullptr, &error);
        if (read < 0) {
            std::string why = error ? error->message : "unknown";
            g_clear_error(&error);
            return Error{why};
        }
        if (read == 0)
            return body;
        // One byte past the limit is enough to tell the body is too long.
        body.insert(body.end(), buffer, buffer + std::min(std::size_t(read), limit + 1 - body.size()));
    }
}

}
